#pragma once
#include <string>

namespace engine {
struct DrawList;
}
class Announcer;

namespace sawdust {

// `"announced":[...]`: every sentence the announcer said in the run, oldest first (empty
// without one).
std::string AnnouncedJson(const Announcer* announcer);
// `"texts":[...]`: every text the draw list draws, one entry a drawn line, in drawing order.
// What is cut away (a list's rows scrolled out of its view) or fully transparent is not drawn.
std::string TextsJson(const engine::DrawList& list);

} // namespace sawdust
