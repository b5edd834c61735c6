/*
 * Expands the shared screen list into a constant array of rows, returned as a view.
 */
#include "ui/ScreenTable.h"

namespace {

#define SAWDUST_SCREEN_AS_ROW(TYPE, OWNER, ...) ScreenRow{#TYPE, ScreenOwner::OWNER},
constexpr ScreenRow kRows[] = {SAWDUST_SCREENS(SAWDUST_SCREEN_AS_ROW, )};
#undef SAWDUST_SCREEN_AS_ROW

} // namespace

std::span<const ScreenRow> ScreenTable() { return kRows; }
