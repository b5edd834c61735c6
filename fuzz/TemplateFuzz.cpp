// Screen templates from arbitrary bytes: the loader either refuses them with a message that
// names the file, or builds a tree that then lays out, takes a tap and draws.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/World.h"
#include "engine/ui/Ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto error = engine::TemplateLoader::Check(text, "fuzz.json");
    if (error) {
        if (error->file != "fuzz.json" || error->message.empty()) std::abort();
        return 0;
    }
    engine::World world;
    engine::TemplateLoader loader(".", {}); // nothing is read from files here
    engine::TemplateError built;
    engine::Node* root = loader.InstantiateText(world, text, "fuzz.json", nullptr, &built);
    if (!root) std::abort(); // what the check accepts must build
    world.GetInput().SetPointer({540, 960}, true);
    world.Tick(1.0f / 60.0f);
    world.GetInput().SetPointer({560, 1100}, false);
    world.Tick(1.0f / 60.0f);
    (void)world.BuildDrawList();
    return 0;
}
