/*
 * Turns what the rules report into one spoken sentence per command. OnCommand opens an outcome
 * from the reply, OnRulesEvent adds what follows from it, and OnShown waits until play is at rest
 * or won, then composes and says it. They share m_Now, whose open flag means that a command is
 * still unsaid. Compose collects parts in m_Parts and joins them in m_Sentence, and everything
 * spoken passes through Say, which also keeps the history that Said and Last read.
 */
#include "ui/Announcer.h"

#include <string_view>

#include "flow/GameManager.h"
#include "infra/Strings.h"

namespace rules = sawdust::rules;

namespace {

// Every text the announcer says, by its key in the string tables.
namespace Texts {
constexpr std::string_view kLevel = "announce.level";
constexpr std::string_view kHardLevel = "announce.hardLevel";
constexpr std::string_view kMoved = "announce.moved";
constexpr std::string_view kUp = "announce.up";
constexpr std::string_view kDown = "announce.down";
constexpr std::string_view kLeft = "announce.left";
constexpr std::string_view kRight = "announce.right";
constexpr std::string_view kAte = "announce.ate";   // counted: one bite, or {1} (the count's word)
constexpr std::string_view kTurned = "announce.turned";
constexpr std::string_view kBlocked = "announce.blocked";
constexpr std::string_view kWoodFell = "announce.woodFell";
constexpr std::string_view kFell = "announce.fell"; // counted as kAte
constexpr std::string_view kCarriedBack = "announce.carriedBack";
constexpr std::string_view kUndone = "announce.undone";
constexpr std::string_view kNothingToUndo = "announce.nothingToUndo";
constexpr std::string_view kRedone = "announce.redone";
constexpr std::string_view kWon = "announce.won";
constexpr std::string_view kBest = "announce.best";
constexpr std::string_view kListSeparator = "announce.listSeparator";
constexpr std::string_view kListLast = "announce.listLast";
// Small counts read as words ("two pieces"); larger ones as digits.
constexpr std::string_view kNumbers[] = {"announce.number.0", "announce.number.1", "announce.number.2",
                                         "announce.number.3", "announce.number.4", "announce.number.5",
                                         "announce.number.6", "announce.number.7", "announce.number.8",
                                         "announce.number.9", "announce.number.10"};
} // namespace Texts

// 0 to 10 give the word from the string tables; 11 or a negative value gives digits. Those are
// written with the caller's `room`, so use the result while that buffer lasts and before it is
// filled again.
std::string_view CountWord(int value, char (&room)[24]) {
    if (value >= 0 && value < static_cast<int>(std::size(Texts::kNumbers))) return Tr(Texts::kNumbers[value]);
    return Digits(value, room);
}

} // namespace

void Announcer::Awake() {
    // Room set aside early, so that usual sentences need no allocation as they are built. These
    // are not limits: longer text still grows the strings.
    m_Sentence.reserve(160);
    for (std::string& part : m_Parts) part.reserve(64);
    m_History.reserve(16384);
}

void Announcer::Say(const std::string& text) {
    if (text.empty()) return;
    // The line break is what separates sentences in the history, so a text with a break inside
    // would come back from Said as two. The history is kept even without an output.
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
    // For "A\nBC\n" end is 4, the search back from 3 finds the break at 1, and the result starts
    // at 2: "BC". With a single sentence no earlier break is found and it starts at 0.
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
    // The subtraction below is an index only if config points into this very list; a level held
    // elsewhere is not announced.
    if (list.empty() || config < list.data() || config >= list.data() + list.size()) return;
    char room[24];
    m_Sentence.clear();
    Strings::Current().Append(m_Sentence, game->hard ? Texts::kHardLevel : Texts::kLevel, {Digits(config - list.data(), room)});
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
    // A refused command is spoken just as a blocked one.
    case rules::Reply::Refused: m_Now.blocked = true; break;
    case rules::Reply::Undone:
        // A redo is answered with Undone as well, so only the command sent tells the two apart.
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
    // Bites and falls are counted because their number is spoken. The others are flags, so wood
    // that falls several steps is mentioned once.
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
    // Taken at the first showing after the step and then held, before the test for rest below, so
    // it is known even if the next command cuts this one short.
    if (m_Now.stepped && !m_Now.directionKnown) {
        // A step leaves the head looking the way it went; a fall does not turn it.
        const rules::Facing facing = play.Current().facing;
        m_Now.dx = facing.y != 0 ? 0 : facing.x;
        m_Now.dy = facing.y;
        m_Now.directionKnown = true;
    }
    // A win is spoken at once, without waiting for rest.
    if (!play.AtRest() && !play.Won()) return;
    Compose();
    m_Now = {};
    Say(m_Sentence);
}

std::string& Announcer::NewPart() {
    // More parts than room cannot happen with the outcomes there are; the last one is reused.
    if (m_PartCount < m_Parts.size()) ++m_PartCount;
    std::string& part = m_Parts[m_PartCount - 1];
    // The part still holds text from an earlier sentence. Clearing it keeps its memory for reuse.
    part.clear();
    return part;
}

void Announcer::Compose() {
    m_PartCount = 0;
    char room[24];
    const Outcome& o = m_Now;
    const Strings& words = Strings::Current();
    // The order of these tests is the order in which the parts are heard.
    if (o.undone) NewPart().append(Tr(Texts::kUndone));
    if (o.redone) NewPart().append(Tr(Texts::kRedone));
    if (o.nothingToUndo) NewPart().append(Tr(Texts::kNothingToUndo));
    if (o.turned) NewPart().append(Tr(Texts::kTurned));
    if (o.blocked) NewPart().append(Tr(Texts::kBlocked));
    if (o.bites > 0) words.AppendCount(NewPart(), Texts::kAte, o.bites, {CountWord(o.bites, room)});
    // A bite stands in for the direction: a step that ate says only that.
    if (o.stepped && o.bites == 0 && o.directionKnown) {
        const std::string_view way = o.dy > 0 ? Texts::kUp : o.dy < 0 ? Texts::kDown : o.dx < 0 ? Texts::kLeft : Texts::kRight;
        words.Append(NewPart(), Texts::kMoved, {Tr(way)});
    }
    if (o.woodFell) NewPart().append(Tr(Texts::kWoodFell));
    // Being carried back replaces the count of falls.
    if (o.carriedBack) {
        NewPart().append(Tr(Texts::kCarriedBack));
    } else if (o.falls > 0) {
        words.AppendCount(NewPart(), Texts::kFell, o.falls, {CountWord(o.falls, room)});
    }
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (o.won && game && game->win) {
        std::string& part = NewPart();
        const int64_t moves = game->lastWin.moves;
        words.AppendCount(part, Texts::kWon, moves);
        // Added to the same part as the moves, so no list separator comes between them. A negative
        // best is left unsaid.
        if (game->lastWin.best >= 0) words.Append(part, Texts::kBest, {Digits(game->lastWin.best, room)});
    }
    // With no parts the sentence stays empty, and Say passes over it.
    m_Sentence.clear();
    for (size_t i = 0; i < m_PartCount; ++i) {
        // Three parts get the separator before the second and the closing joiner before the third;
        // two parts get only the closing joiner.
        if (i > 0) m_Sentence.append(Tr(i + 1 == m_PartCount ? Texts::kListLast : Texts::kListSeparator));
        m_Sentence.append(m_Parts[i]);
    }
}
