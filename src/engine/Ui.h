#pragma once
// The UI toolkit moved to engine/ui/.
#include "engine/ui/RectTransform.h"
