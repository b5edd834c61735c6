#pragma once
#include <cstdint>

#include "board/Grid.h"
#include "services/Constant.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"

class CompareBlockProcessor;
class RawBlockManager;
class BluePrintManager;

// Common base of wood and blueprint cells. Blocks answer the despawn-all event for good, from
// their first start on: that is how a new level sends every cell back to the pool.
class BaseBlock : public engine::Component {
public:
    bool CanEat = false;
    GridPos Position;

    // The block leaves the board: its object goes back to the pool.
    virtual void IDead();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_Registered = false;
};

// A wood cell. Its node always sits at the centre of `Position`, so its collider answers
// point queries for the cell the rules say it occupies and a restored or interleaved cell is
// never drawn off its cell; the pictures ride on the `visual` child, which carries the
// one-cell fall animation as an offset that runs out to zero.
class RawBlock : public BaseBlock {
public:
    RawBlockManager* ParentObject = nullptr;
    // The hint's red tint and its diagonal hatching (the hint must read without colour too);
    // both transparent during play.
    static constexpr engine::Color kHintTint{0.7f, 0.0f, 0.0f, 0.7f};
    engine::SpriteRenderer* fillRenderer = nullptr;
    engine::SpriteRenderer* hatchRenderer = nullptr;
    engine::SpriteRenderer* outLine = nullptr;      // edge picture
    engine::SpriteRenderer* bodyRenderer = nullptr; // the wood itself
    engine::Node* visual = nullptr;
    engine::Collider2D* collider = nullptr; // found when the board takes the cell
    bool IsAvailable = true;

    void IDead() override;
    void OnReset();
    // Marked as a cell to be eaten: tinted and hatched. ClearHint takes both off again.
    void IsHint();
    void ClearHint();
    // Eaten: hidden and unavailable.
    void BeEat();
    // One cell of fall: Position drops at once, the picture follows over Block_TimeMove.
    void MoveDown();
    void CheckSpriteState();
    bool CheckUp() const;
    bool CheckDown() const;
    bool CheckLeft() const;
    bool CheckRight() const;

    // Puts the node on the centre of Position and the picture on the node, at once.
    void SnapToCell();
    // The fall animation of a step has not finished yet.
    bool IsDropping() const;
    RawBlockManager* Board() const;

protected:
    void Start() override;

private:
    uint32_t m_DropGeneration = 0; // the newest step owns the picture's offset
    int m_DropsRunning = 0;
};

// A blueprint cell: where wood must remain.
class BluePrint_Block : public BaseBlock {
public:
    BluePrintManager* ParentObject = nullptr;
    engine::SpriteRenderer* fillRenderer = nullptr;
    engine::SpriteRenderer* outLine = nullptr;

    void CheckSpriteState();
    bool CheckUp() const;
    bool CheckDown() const;
    bool CheckLeft() const;
    bool CheckRight() const;

protected:
    void Start() override;
};

// The neighbour mask that picks a cell's edge picture: Case1 .. Case16 for masks 0 .. 15.
enum class BoolState : int32_t {
    Case1, Case2, Case3, Case4, Case5, Case6, Case7, Case8,
    Case9, Case10, Case11, Case12, Case13, Case14, Case15, Case16
};
// A = up, B = down, C = left, D = right: mask = 8A + 4B + 2C + D.
constexpr BoolState GetBoolState(bool A, bool B, bool C, bool D) {
    return static_cast<BoolState>((A ? 8 : 0) + (B ? 4 : 0) + (C ? 2 : 0) + (D ? 1 : 0));
}
