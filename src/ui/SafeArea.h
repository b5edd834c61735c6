#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

// "T,R,B,L": the widths of the bands along the window's top, right, bottom and left edges that
// a phone's notch, corners or home indicator cover, in window points (plain decimals from 0
// to 1000, as "47,0,34,0"). Empty with `why` set when the text is not that.
std::optional<engine::Insets> ParseSafeArea(std::string_view text, std::string& why);
