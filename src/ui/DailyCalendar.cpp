/*
 * Shows the latest daily levels as a grid of tappable days. The cells are made once from a
 * template, and each opening fills them again from today's date and the stored record of wins, so
 * the same cell stands for a different day as time passes. A tap goes from the cell to the
 * screen's OnDay, which hands the day to the DailyCard to play.
 */
#include "ui/DailyCalendar.h"

#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/DayText.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "progress/DailyRecord.h"
#include "progress/PlayerData.h"
#include "solver/Date.h"
#include "ui/ButtonEffect.h"
#include "ui/DailyCard.h"
#include "ui/UIManager.h"

using namespace engine;

void DailyDay::Bind(DailyDay& c, TemplateFields& f) {
    f.ComponentRef<ButtonEffect>("button", c.button);
    f.ComponentRef<Image>("back", c.back);
    f.ComponentRef<Text>("label", c.label);
}

void DailyDay::Start() {
    if (!button) return;
    button->Callback.AddListener([this] {
        // `day` is read when the tap comes, not when the listener is added, because Fill gives the
        // cell a new day on each opening.
        if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Daily) ui->pfb_Daily->OnDay(day);
    });
}

void pfb_Daily::Bind(pfb_Daily& s, TemplateFields& f) {
    s.BindControl(f, "btnClose", s.btnClose);
    s.BindControl(f, "title", s.title);
    s.BindControl(f, "streakText", s.streakText);
    s.BindNode(f, "panel", &s.panel);
    s.BindNode(f, "grid", &s.grid);
}

void pfb_Daily::Start() {
    btnClose->Callback.AddListener([this] { Close(); });
    if (panel) {
        defaultPanelScale = panel->LocalScale();
        if (!m_Open) panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
    MakeDays();
}

// The days are made once and filled on each opening.
void pfb_Daily::MakeDays() {
    UIManager* ui = UIManager::Instance();
    TemplateLoader* loader = ui ? ui->Loader() : nullptr;
    // Both Start and Open call this, in either order; the check on `days` keeps a second call from
    // making the cells twice.
    if (!loader || !grid || !days.empty()) return;
    for (int i = 0; i < DailyCard::kCalendarDays; ++i) {
        TemplateError error;
        Node* node = loader->Instantiate(GetWorld(), kDayTemplate, grid, &error);
        if (!node) {
            Log::Error("daily calendar: " + error.ToString());
            return;
        }
        if (auto* rect = node->GetComponent<RectTransform>()) {
            const int column = i % kColumns, row = i / kColumns;
            // Columns are centred on the grid and rows go down from its top. With six columns,
            // cell 7 is column 1 of row 1: x = (1 - 2.5) * 140 = -210, y = -125.
            rect->anchoredPosition = {(static_cast<float>(column) - 0.5f * (kColumns - 1)) * kPitchX,
                                      -static_cast<float>(row) * kPitchY};
        }
        days.push_back(node->GetComponent<DailyDay>());
    }
}

void pfb_Daily::Fill() {
    const int64_t today = DailyCard::Today();
    const ::PlayerData* data = Facade::Data();
    const DailyRecord record = DailyRecord::Parse(data ? data->DailyWins() : std::string());
    // The last cell is today. With 30 cells and today as day 100, the first is 100 - 29 = 71.
    const int64_t first = today - (DailyCard::kCalendarDays - 1);
    for (size_t i = 0; i < days.size(); ++i) {
        DailyDay* cell = days[i];
        if (!cell) continue;
        // A negative today means there is no usable date: every cell then gets -1 and is hidden,
        // and the title and streak below fall back to their dateless forms.
        const int64_t day = today < 0 ? -1 : first + static_cast<int64_t>(i);
        cell->day = day;
        cell->GetNode().SetActive(day >= 0);
        if (day < 0) continue;
        const sawdust::solver::Date date = sawdust::solver::DateOfDay(day);
        if (cell->label) cell->label->text = std::to_string(date.day);
        if (cell->back) {
            // A win is looked at first, so today turns to the won colour once it is done.
            cell->back->color = record.Won(day) ? kWonColour : day == today ? kTodayColour : kOpenColour;
        }
    }
    if (title) {
        title->text = today < 0 ? Tr("calendar.title") : TrFormat("calendar.titleTo", {DayText(today)});
    }
    if (streakText) {
        const int streak = today < 0 ? 0 : record.Streak(today);
        streakText->text = TrFormat("calendar.streak", {std::to_string(streak), std::to_string(record.Count())});
    }
}

void pfb_Daily::Open() {
    MakeDays();
    Fill();
    m_Open = true;
    GrowPanel(panel, defaultPanelScale, kOpenTime);
}

void pfb_Daily::Close() {
    if (!m_Open) return;
    m_Open = false;
    // m_Open is already false here; the check lets ShrinkPanel see whether the calendar has been
    // opened again in the meantime.
    ShrinkPanel(panel, kCloseTime, [](const UIBehavior& s) { return static_cast<const pfb_Daily&>(s).IsOpen(); });
}

void pfb_Daily::OnDay(int64_t day) {
    // Taps that arrive while the panel is closing are ignored, as are cells without a day.
    if (!m_Open || day < 0) return;
    if (DailyCard* card = DailyCard::Instance()) card->Play(day);
}
