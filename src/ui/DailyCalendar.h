#pragma once
// The calendar of the daily levels: the last DailyCard::kCalendarDays days, each marked done or
// not, any of them played with a tap; the streak over them.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Image;
class Text;
}

// One day of the calendar (the template DailyDay).
class DailyDay : public engine::Component {
public:
    ButtonEffect* button = nullptr;
    engine::Image* back = nullptr;
    engine::Text* label = nullptr;
    int64_t day = -1;

    static void Bind(DailyDay& cell, engine::TemplateFields& fields);

protected:
    void Start() override;
};

class pfb_Daily : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;
    static constexpr int kColumns = 6;
    static constexpr float kPitchX = 140.0f;
    static constexpr float kPitchY = 125.0f;
    static constexpr const char* kDayTemplate = "DailyDay";
    // The looks of a day: won, today not yet won, and the others.
    static constexpr engine::Color kWonColour = engine::Color::Rgb(0x8FD16A);
    static constexpr engine::Color kTodayColour = engine::Color::Rgb(0xFFD66B);
    static constexpr engine::Color kOpenColour = engine::Color::White();

    ButtonEffect* btnClose = nullptr;
    engine::Text* title = nullptr;
    engine::Text* streakText = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* grid = nullptr;
    engine::Vec3 defaultPanelScale{1.0f, 1.0f, 1.0f};
    std::vector<DailyDay*> days; // oldest first, made once

    void Open();
    void Close();
    bool IsOpen() const { return m_Open; }
    // Plays the cell's day (a tap on it).
    void OnDay(int64_t day);

    static void Bind(pfb_Daily& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void MakeDays();
    void Fill();
    bool m_Open = false;
};
