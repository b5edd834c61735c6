#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "flow/IScreens.h"
#include "infra/Strings.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
class ResultPiece;
namespace engine {
class Canvas;
class RectTransform;
class Text;
}

// Shown once a level is won: Next moves on to the following level of the same list, Home
// goes back to the list. The win sequence opens it and, a second later, reveals Next.
class pfb_Result : public UIBehavior, public IResultScreen {
public:
    static constexpr float kRevealTime = 0.3f;
    static constexpr int32_t kRatePromptAfter = 20; // completed levels
    static constexpr float kRatePromptDelay = 2.0f;

    // The screen's canvases, its own and any nested in it, gathered when it is created. Each
    // is drawn through the world's one camera, in screen space, at its sort order among the
    // board's layers.
    std::vector<engine::Canvas*> canvas;
    ButtonEffect* btnNext = nullptr;
    ButtonEffect* btnHome = nullptr;
    // "Watch best" and "Watch mine" (see Watch).
    ButtonEffect* btnWatchBest = nullptr;
    ButtonEffect* btnWatchMine = nullptr;
    engine::Node* btnNextTransform = nullptr;
    engine::Vec3 defaultBtnNextScale{1.0f, 1.0f, 1.0f};
    // What the win took (the finished piece itself is the board, slid onto the card): the
    // level, the moves over the best length, and a gold mark when the moves kept to it.
    // Display only, so not controls.
    engine::Text* levelText = nullptr;
    engine::Node* hardMark = nullptr;
    engine::Text* movesText = nullptr;
    engine::Text* bestText = nullptr;
    engine::Node* parMark = nullptr;
    // The card's picture area, which the camera fills with the finished piece.
    engine::RectTransform* pictureArea = nullptr;
    ResultPiece* piece = nullptr;

    // The level's line, counted as the gameplay caption counts it.
    static std::string LevelCaption(int32_t level) { return TrFormat("level.caption", {std::to_string(level)}); }
    // Fills the texts and the gold mark from the game's last win.
    void ShowWin();

    void OnNext();
    void OnHome();

    // IResultScreen.
    void ShowResult() override;
    void RevealResultButtons() override;

    static void Bind(pfb_Result& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;

private:
    void HideNext();
};
