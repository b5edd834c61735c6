/*
 * Checks how a JSON description of a screen becomes a node tree, and how a broken one is turned
 * down. The fixture makes a temporary folder and registers Pulse, a test writes its JSON there,
 * and a TemplateLoader reads it back through the function from ReadFiles. What comes out is either
 * a tree in the world or a TemplateError with the file, the place in the JSON and a message. The
 * file must be written and Pulse registered before the loader is asked for the name.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "UiFixture.h"

namespace engine::test {
namespace {

// A component of the game's own kind, registered by name, that remembers what it saw at Awake.
class Pulse : public Component {
public:
    float speed = 1.0f;
    Button* target = nullptr;
    bool targetAtAwake = false;
    float speedAtAwake = 0.0f;

protected:
    // Copies the state at this moment, because a look at the fields after loading could not tell
    // whether they were set before or after waking.
    void Awake() override {
        targetAtAwake = target != nullptr;
        speedAtAwake = speed;
    }
};

class TemplateTest : public UiFixture {
protected:
    // The process id keeps test programs that run side by side out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sawdust-templates-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir);
        // Speed may be left out: cases below have a Pulse without it and expect a complaint about
        // target alone. The type of target settles which component the named node must have.
        ComponentRegistry::Register<Pulse>("Pulse", [](Pulse& p, TemplateFields& f) {
            p.speed = f.Float("speed", p.speed);
            f.ComponentRef("target", p.target);
        });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that dies at the end of the statement, which closes the file
    // before a loader opens it. Older contents are replaced, as the cases sharing pfb_Bad need.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / (name + ".json")) << text; }
    // The platform reads the files in the game; here a plain reader serves.
    static ReadFile ReadFiles() {
        return [](const std::string& path, size_t, std::string& error) -> std::optional<std::string> {
            // Binary mode and the raw buffer iterators pass on blanks and NULs too. An empty file
            // is a successful read, so it is refused later as JSON and not here as missing.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                error = "cannot be read: no such file";
                return std::nullopt;
            }
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
    }
};

constexpr const char* kScreen = R"({
  "name": "pfb_Test",
  "components": [{"type": "Canvas", "sortOrder": 3}, {"type": "CanvasGroup", "alpha": 0.5},
                 {"type": "Pulse", "speed": 2.5, "target": "Pad/Undo"}],
  "children": [
    {"name": "Pad", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 300]},
     "children": [
       {"name": "Undo", "rect": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-100, 0],
                                 "sizeDelta": [150, 150]},
        "components": [{"type": "Image", "sprite": {"name": "btn_undo", "size": [150, 150]}, "color": "#FF000080",
                        "imageType": "Sliced", "border": [10, 10, 10, 10]},
                       {"type": "Button", "pressedColor": [0.5, 0.5, 0.5]}]},
       {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "hi", "alignment": "LowerLeft"}]}
     ]}
  ]
})";

TEST_F(TemplateTest, BuildsTheTreeWithFieldsAndReferencesSetBeforeAnythingWakes) {
    Write("pfb_Test", kScreen);
    TemplateLoader loader(dir.string(), ReadFiles());
    TemplateError error;
    Node* root = loader.Instantiate(world, "pfb_Test", nullptr, &error);
    ASSERT_NE(root, nullptr) << error.ToString();
    EXPECT_EQ(root->GetComponent<Canvas>()->sortOrder, 3);
    EXPECT_FLOAT_EQ(root->GetComponent<CanvasGroup>()->alpha, 0.5f);
    Node* undo = root->Find("Pad/Undo");
    ASSERT_NE(undo, nullptr);
    auto* pulse = root->GetComponent<Pulse>();
    // Pulse sits on the root and its target two levels down, so the reference can be filled only
    // once the children exist, and Awake has to wait for that.
    EXPECT_EQ(pulse->target, undo->GetComponent<Button>());
    EXPECT_TRUE(pulse->targetAtAwake);
    EXPECT_FLOAT_EQ(pulse->speedAtAwake, 2.5f);
    EXPECT_EQ(undo->GetComponent<Image>()->sprite->name, "btn_undo");
    // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, about half.
    EXPECT_FLOAT_EQ(undo->GetComponent<Image>()->color.a, 128.0f / 255.0f);
    EXPECT_FALSE(root->Find("Pad/Hidden")->ActiveSelf());
    EXPECT_EQ(root->Find("Pad/Hidden")->GetComponent<Text>()->alignment, TextAnchor::LowerLeft);
    Frame();
    const Rect r = Rt(undo)->WorldRect();
    // Undo is anchored to the right edge of Pad, halfway up: 1080 less 100 is 980, and half of
    // Pad's height of 300 is 150.
    EXPECT_NEAR(r.x + r.w / 2, 1080 - 100, 1e-3f);
    EXPECT_NEAR(r.y + r.h / 2, 150, 1e-3f);
    // Tapping it reaches the button through the whole chain.
    int clicks = 0;
    undo->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Tap(Ui().ScreenPointOf(*Rt(undo)));
    EXPECT_EQ(clicks, 1);
    // Instantiated twice: two independent trees.
    EXPECT_NE(loader.Instantiate(world, "pfb_Test"), root);
}

TEST_F(TemplateTest, MalformedTemplatesAreRefusedNamingTheFileAndTheField) {
    struct Case {
        // A std::string and not a char pointer, because the last case holds a NUL that would end a
        // C string early. The JSON before it has 13 characters, so the NUL is byte 14, counted
        // from one.
        std::string json;
        // Array places count from zero, so /children/1 is the second child; a lone slash stands
        // for the whole document.
        const char* path;
        const char* message;
    } cases[] = {
        {R"({"name": "s", "children": [{"name": "a"}, {"name": "b", "components": [{"type": "Image", "sprite": 3}]}]})",
         "/children/1/components/0/sprite", "expected a sprite name"},
        {R"({"name": "s", "components": [{"type": "Imgae"}]})", "/components/0/type", "unknown component type 'Imgae'"},
        {R"({"name": "s", "components": [{"type": "Image", "colour": "#fff"}]})", "/components/0/colour", "unknown field"},
        {R"({"name": "s", "components": [{"type": "Image", "color": "#ggffff"}]})", "/components/0/color", "expected a colour"},
        {R"({"name": "s", "components": [{"type": "Image", "color": [1, 2, 0]}]})", "/components/0/color/1", "0..1"},
        {R"({"name": "s", "components": [{"type": "Text", "alignment": "Middle"}]})", "/components/0/alignment", "expected one of"},
        {R"({"name": "s", "components": [{"type": "Canvas", "sortOrder": 1.5}]})", "/components/0/sortOrder", "whole number"},
        {R"({"name": "s", "components": [{"type": "Pulse", "target": "Pad/Undo"}]})", "/components/0/target", "no node 'Pad/Undo'"},
        {R"({"name": "s", "children": [{"name": "x"}], "components": [{"type": "Pulse", "target": "x"}]})",
         "/components/0/target", "has no engine::Button"},
        {R"({"name": "s", "children": [{"rect": {}}]})", "/children/0/name", "missing"},
        {R"({"name": "s", "children": [{"name": "a", "rect": {"pivot": [0.5]}}]})", "/children/0/rect/pivot", "expected [x, y]"},
        {R"({"name": "s", "rect": {"size": [1, 2]}})", "/rect/size", "unknown field"},
        {R"({"name": "s", "active": "yes"})", "/active", "expected true or false"},
        {R"({"name": "s", "children": {}})", "/children", "expected an array"},
        {R"({"name": "s", "components": [{"sortOrder": 1}]})", "/components/0/type", "missing"},
        {R"({"name": "s", "components": [{"type": "ScrollRect", "decelerationRate": 2}]})",
         "/components/0/decelerationRate", "0..1"},
        {R"([1, 2])", "/", "expected a node object"},
        {R"({"name": "s",)", "/", "not valid JSON"},
        {"", "/", "not valid JSON"},
        {R"({"name": "s", "active": 1e999})", "/", "number out of range"},
        // The JSON reader stops at a NUL; what follows must not pass unread.
        {std::string(R"({"name": "s"})") + '\0' + "garbage", "/", "a NUL byte at byte 14"},
    };
    TemplateLoader loader(dir.string(), ReadFiles());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Write("pfb_Bad", c.json);
        TemplateLoader fresh(dir.string(), ReadFiles());
        const auto error = fresh.Load("pfb_Bad");
        ASSERT_TRUE(error.has_value());
        const std::string text = error->ToString();
        // A search backwards from position 0 can match only at the very start. The closing colon
        // makes the path exact: a fault reported at /components/0/color/1 would not pass for one
        // at /components/0/color.
        EXPECT_EQ(text.rfind((dir / "pfb_Bad.json").string() + ": " + c.path + ": ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // Nothing half-built is left in the world.
        const size_t roots = world.Roots().size();
        // A root created before the fault in one of its children was found would show up as a
        // higher count here.
        EXPECT_EQ(fresh.Instantiate(world, "pfb_Bad"), nullptr);
        EXPECT_EQ(world.Roots().size(), roots);
    }
}

TEST_F(TemplateTest, MissingFilesAndBadNamesAreRefused) {
    TemplateLoader loader(dir.string(), ReadFiles());
    // Load returns the error itself, so an optional that holds a value means failure.
    const auto missing = loader.Load("pfb_Nowhere");
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->ToString().find("pfb_Nowhere.json"), std::string::npos);
    EXPECT_TRUE(loader.Load("../etc/passwd").has_value());
    TemplateError error;
    EXPECT_EQ(loader.Instantiate(world, "pfb_Nowhere", nullptr, &error), nullptr);
    EXPECT_EQ(error.file, (dir / "pfb_Nowhere.json").string());
}

} // namespace
} // namespace engine::test
