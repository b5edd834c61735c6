/*
 * Remembers each code before anything else runs, then returns the installed sharer's message, or a
 * TrFormat text when none is installed.
 */
#include "services/LevelShare.h"

#include "infra/Strings.h"

namespace LevelShare {
namespace {
ILevelShare* g_Share = nullptr;
std::string g_Last;
} // namespace

void Install(ILevelShare* share) { g_Share = share; }

std::string Share(const std::string& code) {
    g_Last = code;
    if (g_Share) return g_Share->Share(code);
    return TrFormat("share.code", {code});
}

const std::string& LastShared() { return g_Last; }

} // namespace LevelShare
