/*
 * Reads four comma-separated widths into insets. One pass per side finds the next comma, checks
 * the piece as a plain decimal and only then converts it; the first bad piece ends the parse with
 * the reason in `why`.
 */
#include "ui/SafeArea.h"

#include <array>
#include <cstdlib>

std::optional<engine::Insets> ParseSafeArea(std::string_view text, std::string& why) {
    constexpr float kMost = 1000.0f;
    std::array<float, 4> sides{};
    size_t at = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        // The last side runs to the end of the text, so a fifth width lands in it and its comma
        // fails the digit check.
        const size_t comma = i + 1 < sides.size() ? text.find(',', at) : text.size();
        if (comma == std::string_view::npos) {
            why = "wants four widths T,R,B,L in points (like 47,0,34,0)";
            return std::nullopt;
        }
        const std::string_view part = text.substr(at, comma - at);
        const size_t dot = part.find('.');
        auto digits = [](std::string_view p) { return p.find_first_not_of("0123456789") == std::string_view::npos; };
        const std::string_view whole = part.substr(0, dot);
        const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
        // "5." and ".5" pass, "." does not. Four whole digits still let 9999 through, which the
        // range check below refuses.
        if (part.empty() || part == "." || !digits(whole) || !digits(fraction) || whole.size() > 4) {
            why = "wants four widths T,R,B,L in points from 0 to 1000 (like 47,0,34,0), not \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        sides[i] = std::strtof(std::string(part).c_str(), nullptr);
        if (sides[i] > kMost) {
            why = "wants each width from 0 to 1000 points, not " + std::string(part);
            return std::nullopt;
        }
        at = comma + 1;
    }
    return engine::Insets{sides[0], sides[1], sides[2], sides[3]};
}
