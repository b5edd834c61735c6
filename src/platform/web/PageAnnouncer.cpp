/*
 * Hands each sentence to the page's Module.sawdustAnnounce, which gets its own JavaScript copy of
 * the text.
 */
#include "platform/web/PageAnnouncer.h"

#include <emscripten.h>

namespace {

EM_JS(void, sawdust_announce, (const char* text), { Module.sawdustAnnounce(UTF8ToString(text)); });

} // namespace

namespace platform {

void PageAnnouncer::Say(const std::string& text) { sawdust_announce(text.c_str()); }

} // namespace platform
