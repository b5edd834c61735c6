#include "UiFixture.h"

namespace engine::test {
namespace {

// The headless metrics: 0.5 x size per letter, lines 1.2 x size apart. At size 20 a letter
// is 10 units wide and a line 24 units tall.
class TextTest : public UiFixture {
protected:
    Text* MakeText(const std::string& s, Vec2 size, TextAnchor anchor = TextAnchor::UpperLeft) {
        Node* canvas = MakeCanvas("c");
        Node* n = MakeRect(canvas, "label", {0, 0}, {0, 0}, {0, 0}, {100, 100}, size);
        auto* t = n->AddComponent<Text>();
        t->text = s;
        t->fontSize = 20;
        t->alignment = anchor;
        return t;
    }
    static std::vector<std::string> Lines(const Text::Layout& l) {
        std::vector<std::string> out;
        for (const auto& line : l.lines) out.push_back(line.text);
        return out;
    }
};

TEST_F(TextTest, WrapsAtSpacesToTheRectWidthAndBreaksOverlongWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"tap to start", 200, {"tap to start"}},
        {"tap to start", 100, {"tap to", "start"}},
        {"tap to start", 60, {"tap to", "start"}},
        {"tap to start", 50, {"tap", "to", "start"}},
        {"sawdust", 40, {"sawd", "ust"}},
        {"one\ntwo three", 200, {"one", "two three"}},
        {"l\xC3\xA9vel", 40, {"l\xC3\xA9ve", "l"}}, // letters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = MakeText(c.text, {c.width, 500});
        EXPECT_EQ(Lines(t->GetLayout()), c.lines);
    }
    Text* t = MakeText("tap to start", {50, 500});
    t->wrap = false;
    EXPECT_EQ(Lines(t->GetLayout()), (std::vector<std::string>{"tap to start"}));
    EXPECT_FALSE(t->GetLayout().fits);
}

TEST_F(TextTest, NineWayAlignmentPlacesTheBlockInTheRect) {
    struct Case {
        TextAnchor anchor;
        Vec2 firstLine; // local units: rect bottom-left is (0, 0), 200 x 100; two lines of 24
    } cases[] = {
        {TextAnchor::UpperLeft, {0, 88}},    {TextAnchor::UpperCenter, {100, 88}}, {TextAnchor::UpperRight, {200, 88}},
        {TextAnchor::MiddleLeft, {0, 62}},   {TextAnchor::MiddleCenter, {100, 62}}, {TextAnchor::LowerRight, {200, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Text* t = MakeText("first\nsecond", {200, 100}, c.anchor);
        const auto& layout = t->GetLayout();
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_EQ(layout.lines[0].position, c.firstLine);
        EXPECT_FLOAT_EQ(layout.lines[1].position.y, c.firstLine.y - 24);
        world.Destroy(t->GetNode().Parent());
    }
    // Drawn: one text item per line, aligned at that point in window pixels.
    Text* t = MakeText("first\nsecond", {200, 100}, TextAnchor::UpperRight);
    Frame();
    std::vector<const DrawItem*> items;
    for (const DrawItem& it : world.BuildDrawList().items) {
        if (it.kind == DrawItem::Kind::Text) items.push_back(&it);
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->text, "second");
    EXPECT_EQ(items[1]->align, TextAlign::Right);
    EXPECT_FLOAT_EQ(items[1]->transform.tx, 300);
    EXPECT_FLOAT_EQ(items[1]->transform.ty, 100 + 64);
    (void)t;
}

TEST_F(TextTest, BestFitTakesTheLargestWholeSizeThatFits) {
    struct Case {
        const char* text;
        Vec2 box;
        bool wrap;
        float size;
    } cases[] = {
        {"LEVEL 12", {400, 100}, false, 80},  // capped by maxSize
        {"LEVEL 12", {200, 100}, false, 50},  // 8 letters x 0.5 x 50 = 200
        {"LEVEL 12", {200, 100}, true, 50},   // wrapping "LEVEL" and "12" at 65 would be 78 x 2 = 156 tall
        // Two lines, "LEVEL" 5 x 26 = 130 wide; at 65 "LEVE" / "L 12" would fit but splits a word.
        {"LEVEL 12", {130, 200}, true, 52},
        {"a very long caption indeed", {20, 10}, true, 10}, // nothing fits: the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.box.x << "x" << c.box.y);
        Text* t = MakeText(c.text, c.box);
        t->bestFit = true;
        t->minSize = 10;
        t->maxSize = 80;
        t->wrap = c.wrap;
        EXPECT_EQ(t->GetLayout().fontSize, c.size);
    }
}

// At a larger text size a text makes up, inside its box, what its canvas and groups do not
// grow: a canvas that keeps its size, a group held back to fit. It never drops below its size.
// (The headless metrics: a letter is half the size wide.)
TEST_F(TextTest, AtALargerTextSizeTextsGrowWhereTheirBoxHasRoom) {
    struct Case {
        const char* name;
        float ui;
        bool follow;
        float heldBack; // the group's
        bool growTexts;
        const char* text;
        Vec2 box;
        bool wrap, bestFit;
        float size;
    } cases[] = {
        {"100%: as authored", 1.0f, false, 1.0f, true, "tap", {400, 100}, false, false, 20},
        {"the canvas grows it already", 1.5f, true, 1.0f, true, "tap", {400, 100}, false, false, 20},
        {"a canvas that keeps its size", 1.5f, false, 1.0f, true, "tap", {400, 100}, false, false, 30},
        {"a group held back in full", 1.5f, true, 1.0f / 1.5f, true, "tap", {400, 100}, false, false, 30},
        {"a group held back in part", 1.5f, true, 0.8f, true, "tap", {400, 100}, false, false, 25},
        // Past its own size a text leaves a tenth of the width free: 6 x 22 = 132 <= 135.
        {"as far as the box allows", 1.5f, false, 1.0f, true, "tap to start", {150, 100}, false, false, 22},
        {"a tight box keeps it", 1.5f, false, 1.0f, true, "tap to start", {125, 100}, false, false, 20},
        {"wrapping makes room", 1.5f, false, 1.0f, true, "tap to start", {100, 100}, true, false, 30},
        {"never below its size", 1.5f, false, 1.0f, true, "tap to start", {100, 100}, false, false, 20},
        {"a canvas whose texts keep theirs", 1.5f, false, 1.0f, false, "tap", {400, 100}, false, false, 20},
        {"best fit's largest grows too", 1.5f, false, 1.0f, true, "LEVEL 12", {400, 100}, false, true, 60},
        {"best fit at 100%", 1.0f, false, 1.0f, true, "LEVEL 12", {400, 100}, false, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().SetUiScale(c.ui);
        Node* canvas = MakeCanvas("c", 0, 0.0f);
        auto* scaler = canvas->GetComponent<CanvasScaler>();
        scaler->followUiScale = c.follow;
        scaler->growTexts = c.growTexts;
        Node* group = MakeRect(canvas, "group", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500});
        group->GetComponent<RectTransform>()->heldBack = c.heldBack;
        auto* t = MakeRect(group, "label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, c.box)->AddComponent<Text>();
        t->text = c.text;
        t->fontSize = 20;
        t->wrap = c.wrap;
        t->bestFit = c.bestFit;
        t->minSize = 10;
        t->maxSize = 40;
        EXPECT_EQ(t->GetLayout().fontSize, c.size);
        if (c.size > 20) {
            EXPECT_TRUE(t->GetLayout().fits);
        }
        world.Destroy(canvas);
    }
}

// A font hinted to whole pixels sets a tenth wider than its measure scaled.
class HintedMetrics final : public TextMetrics {
public:
    float Width(std::string_view s, float size, bool bold) const override { return TextMetrics::Approximate().Width(s, size, bold); }
    float LineHeight(float size, bool bold) const override { return TextMetrics::Approximate().LineHeight(size, bold); }
    float DrawnWidth(std::string_view s, float size, bool bold, float) const override { return 1.1f * Width(s, size, bold); }
};

// Once drawn, a text is laid out to its width as drawn where that is wider than its measure:
// only a line that would otherwise draw past the rect changes.
TEST_F(TextTest, OnceDrawnTheLinesFitTheRectAsDrawn) {
    const HintedMetrics hinted;
    Ui().SetTextMetrics(&hinted);
    struct Case {
        const char* text;
        float width;
        bool bestFit;
        float sizeBefore, sizeDrawn;
        std::vector<std::string> linesDrawn;
    } cases[] = {
        {"LEVEL 12", 200, true, 50, 45, {"LEVEL 12"}},       // 8 x 0.5 x 45 x 1.1 = 198
        {"LEVEL 12", 400, true, 80, 80, {"LEVEL 12"}},       // 352 as drawn: room enough
        {"tap to start", 62, false, 20, 20, {"tap", "to", "start"}}, // "tap to" is 60, drawn 66
        {"tap to start", 70, false, 20, 20, {"tap to", "start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
        Text* t = MakeText(c.text, {c.width, 100});
        t->bestFit = c.bestFit;
        t->minSize = 10;
        t->maxSize = 80;
        EXPECT_EQ(t->GetLayout().fontSize, c.sizeBefore);
        Frame();
        DrawList list;
        Ui().Emit(list);
        EXPECT_EQ(t->GetLayout().fontSize, c.sizeDrawn);
        EXPECT_EQ(Lines(t->GetLayout()), c.linesDrawn);
        t->GetNode().SetActive(false);
    }
    Ui().SetTextMetrics(nullptr);
}

TEST_F(TextTest, LayoutIsRedoneWhenTheTextOrRectChanges) {
    Text* t = MakeText("ok", {200, 100});
    EXPECT_EQ(t->GetLayout().lines[0].text, "ok");
    t->text = "tap to start";
    Rt(&t->GetNode())->sizeDelta.x = 70;
    EXPECT_EQ(Lines(t->GetLayout()), (std::vector<std::string>{"tap to", "start"}));
}

} // namespace
} // namespace engine::test
