#pragma once
#include <gtest/gtest.h>

#include "engine/World.h"
#include "engine/ui/Ui.h"

namespace engine::test {

// A world with a 1080 x 1920 window (one pixel per design unit unless a test resizes it)
// and helpers to build rects and to drive the mouse and fingers through real frames.
class UiFixture : public ::testing::Test {
protected:
    World world;
    static constexpr float kFrame = 1.0f / 60.0f;

    UiSystem& Ui() { return engine::UiSystem::Of(world); }

    Node* MakeCanvas(const std::string& name, int sortOrder = 0, float match = -1.0f) {
        Node* n = world.CreateNode(name);
        n->AddComponent<Canvas>()->sortOrder = sortOrder;
        if (match >= 0.0f) n->AddComponent<CanvasScaler>()->matchWidthOrHeight = match;
        return n;
    }

    Node* MakeRect(Node* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                   Vec2 size) {
        Node* n = world.CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return n;
    }

    // A centred box of the given size at a canvas point (canvas bottom-left anchors).
    Node* MakeBox(Node* parent, const std::string& name, Vec2 centre, Vec2 size) {
        return MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    }

    static RectTransform* Rt(Node* n) { return n->GetComponent<RectTransform>(); }

    void Frame(float dt = kFrame) { world.Tick(dt); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }

    void MouseDown(Vec2 p) {
        world.GetInput().SetPointer(p, true);
        Frame();
    }
    void MouseMove(Vec2 p) {
        world.GetInput().SetPointer(p, world.GetInput().PointerHeld());
        Frame();
    }
    void MouseUp(Vec2 p) {
        world.GetInput().SetPointer(p, false);
        Frame();
    }
    // Press, move in steps to `to`, release: one frame per step.
    void MouseDrag(Vec2 from, Vec2 to, int steps, float dt = kFrame) {
        world.GetInput().SetPointer(from, true);
        Frame(dt);
        for (int i = 1; i <= steps; ++i) {
            world.GetInput().SetPointer(Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)), true);
            Frame(dt);
        }
        world.GetInput().SetPointer(to, false);
        Frame(dt);
    }
    void Tap(Vec2 p) {
        MouseDown(p);
        MouseUp(p);
    }
};

// Records the pointer events a node hears.
class EventLog : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    std::vector<std::string> events;
    std::vector<int> ids;
    void OnPointerDown(PointerEventData& d) override { Log("down", d); }
    void OnPointerUp(PointerEventData& d) override { Log("up", d); }
    void OnPointerClick(PointerEventData& d) override { Log("click", d); }
    void OnPointerEnter(PointerEventData& d) override { Log("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Log("exit", d); }
    std::string Joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

private:
    void Log(const char* what, const PointerEventData& d) {
        events.emplace_back(what);
        ids.push_back(d.pointerId);
    }
};

} // namespace engine::test
