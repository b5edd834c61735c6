#include "ui/Announcer.h"

#include <string_view>

#include "flow/GameManager.h"

namespace rules = sawdust::rules;

namespace {

// Every text the announcer says. "{}" stands for a number or a word given with it.
namespace Texts {
constexpr std::string_view kLevel = "Level {}";
constexpr std::string_view kHardLevel = "Hard level {}";
constexpr std::string_view kMoved = "moved {}";
constexpr std::string_view kUp = "up";
constexpr std::string_view kDown = "down";
constexpr std::string_view kLeft = "left";
constexpr std::string_view kRight = "right";
constexpr std::string_view kAteOne = "ate wood";
constexpr std::string_view kAteMany = "ate {} pieces of wood";
constexpr std::string_view kTurned = "turned around";
constexpr std::string_view kBlocked = "blocked";
constexpr std::string_view kWoodFell = "wood fell";
constexpr std::string_view kFellOne = "fell one cell";
constexpr std::string_view kFellMany = "fell {} cells";
constexpr std::string_view kCarriedBack = "the worm fell off and was carried back";
constexpr std::string_view kUndone = "undone";
constexpr std::string_view kNothingToUndo = "nothing to undo";
constexpr std::string_view kRedone = "redone";
constexpr std::string_view kWonOne = "won in 1 move";
constexpr std::string_view kWon = "won in {} moves";
constexpr std::string_view kBest = ", best {}";
constexpr std::string_view kListSeparator = ", ";
constexpr std::string_view kListLast = " and ";
// Small counts read as words ("two pieces"); larger ones as digits.
constexpr std::string_view kNumbers[] = {"zero", "one", "two", "three", "four", "five",
                                         "six", "seven", "eight", "nine", "ten"};
} // namespace Texts

// `out` = `pattern` with its "{}" replaced by `value`.
void Fill(std::string& out, std::string_view pattern, std::string_view value) {
    const size_t at = pattern.find("{}");
    if (at == std::string_view::npos) {
        out.append(pattern);
        return;
    }
    out.append(pattern.substr(0, at));
    out.append(value);
    out.append(pattern.substr(at + 2));
}

// Digits without std::to_string's new string.
std::string_view Digits(long long value, char (&room)[24]) {
    char* end = room + sizeof(room);
    char* p = end;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) *--p = '-';
    return {p, static_cast<size_t>(end - p)};
}

std::string_view CountWord(int value, char (&room)[24]) {
    if (value >= 0 && value < static_cast<int>(std::size(Texts::kNumbers))) return Texts::kNumbers[value];
    return Digits(value, room);
}

} // namespace

void Announcer::Awake() {
    m_Sentence.reserve(160);
    for (std::string& part : m_Parts) part.reserve(64);
    m_History.reserve(16384);
}

void Announcer::Say(const std::string& text) {
    if (text.empty()) return;
    m_History += text;
    m_History += '\n';
    ++m_Count;
    if (m_Output) m_Output->Say(text);
}

void Announcer::AnnounceFocus(const std::string& text) { Say(text); }

std::vector<std::string> Announcer::Said() const {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t end = m_History.find('\n'); end != std::string::npos; end = m_History.find('\n', from)) {
        out.push_back(m_History.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

std::string Announcer::Last() const {
    if (m_History.empty()) return {};
    const size_t end = m_History.size() - 1; // the last sentence's line break
    const size_t before = end == 0 ? std::string::npos : m_History.rfind('\n', end - 1);
    const size_t start = before == std::string::npos ? 0 : before + 1;
    return m_History.substr(start, end - start);
}

void Announcer::OnLevelStarted() {
    m_Now = {}; // what the old level's command had left unsaid goes with it
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (!game || !game->CurrentLevelConfig) return;
    // Counted as the level caption counts them: the index in its list.
    const std::vector<LevelConfig>& list = game->hard ? game->ListLevelHard : game->ListLevel;
    const LevelConfig* config = game->CurrentLevelConfig;
    if (list.empty() || config < list.data() || config >= list.data() + list.size()) return;
    char room[24];
    m_Sentence.clear();
    Fill(m_Sentence, game->hard ? Texts::kHardLevel : Texts::kLevel, Digits(config - list.data(), room));
    Say(m_Sentence);
}

void Announcer::OnCommand(Sent sent, rules::Reply reply) {
    if (reply == rules::Reply::Closed) return; // nothing happened: a gate was closed
    // A command taken while the last one's wood still falls: the last one is said as it
    // stands, so that no command goes unsaid.
    if (m_Now.open) {
        Compose();
        Say(m_Sentence);
    }
    m_Now = {};
    m_Now.open = true;
    switch (reply) {
    case rules::Reply::Stepped: m_Now.stepped = true; break;
    case rules::Reply::Turned: m_Now.turned = true; break;
    case rules::Reply::Blocked:
    case rules::Reply::Refused: m_Now.blocked = true; break;
    case rules::Reply::Undone:
        if (sent == Sent::Redo) m_Now.redone = true;
        else m_Now.undone = true;
        break;
    case rules::Reply::NothingToUndo: m_Now.nothingToUndo = true; break;
    case rules::Reply::Closed: break;
    }
}

void Announcer::OnRulesEvent(const rules::Event& event) {
    if (!m_Now.open) return; // the rules' own work between commands (a level being set up)
    switch (event.kind) {
    case rules::EventKind::Bite: ++m_Now.bites; break;
    case rules::EventKind::WormFall: ++m_Now.falls; break;
    case rules::EventKind::GroupStep: m_Now.woodFell = true; break;
    case rules::EventKind::OffBoard:
    case rules::EventKind::CarriedBack: m_Now.carriedBack = true; break;
    case rules::EventKind::Win: m_Now.won = true; break;
    default: break;
    }
}

void Announcer::OnShown(const rules::Play& play) {
    if (!m_Now.open) return;
    if (m_Now.stepped && !m_Now.directionKnown) {
        // A step leaves the head looking the way it went; a fall does not turn it.
        const rules::Facing facing = play.Current().facing;
        m_Now.dx = facing.y != 0 ? 0 : facing.x;
        m_Now.dy = facing.y;
        m_Now.directionKnown = true;
    }
    if (!play.AtRest() && !play.Won()) return;
    Compose();
    m_Now = {};
    Say(m_Sentence);
}

std::string& Announcer::NewPart() {
    // More parts than room cannot happen with the outcomes there are; the last one is reused.
    if (m_PartCount < m_Parts.size()) ++m_PartCount;
    std::string& part = m_Parts[m_PartCount - 1];
    part.clear();
    return part;
}

void Announcer::Compose() {
    m_PartCount = 0;
    char room[24];
    const Outcome& o = m_Now;
    if (o.undone) NewPart().append(Texts::kUndone);
    if (o.redone) NewPart().append(Texts::kRedone);
    if (o.nothingToUndo) NewPart().append(Texts::kNothingToUndo);
    if (o.turned) NewPart().append(Texts::kTurned);
    if (o.blocked) NewPart().append(Texts::kBlocked);
    if (o.bites == 1) NewPart().append(Texts::kAteOne);
    if (o.bites > 1) Fill(NewPart(), Texts::kAteMany, CountWord(o.bites, room));
    if (o.stepped && o.bites == 0 && o.directionKnown) {
        const std::string_view way = o.dy > 0 ? Texts::kUp : o.dy < 0 ? Texts::kDown : o.dx < 0 ? Texts::kLeft : Texts::kRight;
        Fill(NewPart(), Texts::kMoved, way);
    }
    if (o.woodFell) NewPart().append(Texts::kWoodFell);
    if (o.carriedBack) {
        NewPart().append(Texts::kCarriedBack);
    } else if (o.falls == 1) {
        NewPart().append(Texts::kFellOne);
    } else if (o.falls > 1) {
        Fill(NewPart(), Texts::kFellMany, CountWord(o.falls, room));
    }
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (o.won && game && game->win) {
        std::string& part = NewPart();
        const int64_t moves = game->lastWin.moves;
        if (moves == 1) part.append(Texts::kWonOne);
        else Fill(part, Texts::kWon, Digits(moves, room));
        if (game->lastWin.best >= 0) Fill(part, Texts::kBest, Digits(game->lastWin.best, room));
    }
    m_Sentence.clear();
    for (size_t i = 0; i < m_PartCount; ++i) {
        if (i > 0) m_Sentence.append(i + 1 == m_PartCount ? Texts::kListLast : Texts::kListSeparator);
        m_Sentence.append(m_Parts[i]);
    }
}
