#include "flow/MoveAdvisor.h"

#include <algorithm>
#include <cmath>

#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using sawdust::rules::Command;
using namespace sawdust::solver;

namespace {

constexpr size_t kLeastBudget = 16;
constexpr double kSlices = 8.0; // a frame's share is run in about this many slices
constexpr size_t kMostBudget = size_t{1} << 20;

} // namespace

// One question: the position asked about, then, when nothing wins from there, the search back
// along the trail for the last position that still wins. Winning is lost for good once lost
// (a position that wins is one move from the one before it), so that search halves the span.
struct MoveAdvisor::Job {
    State target;
    size_t at = 0;        // the target's place in the trail
    bool back = false;    // searching back along the trail
    long lo = -1, hi = 0; // back: the trail wins at lo (-1: not known to anywhere) and not at hi
    State asking;         // the position the running search starts from
    std::unique_ptr<StepwiseSearch> search;
    uint64_t askedFrame = UINT64_MAX; // the frame it was asked in, which only readies the search
};

std::string MoveAdviceJson(const MoveAdvice& a) {
    switch (a.kind) {
    case MoveAdvice::Kind::Move:
        return std::string("\"next\":\"") + ToChar(a.next) + "\",\"remaining\":" + std::to_string(a.remaining) +
               ",\"winnable\":true";
    case MoveAdvice::Kind::Won: return "\"next\":null,\"remaining\":0,\"winnable\":true";
    case MoveAdvice::Kind::NoWayBack:
        return std::string("\"next\":null,\"remaining\":null,\"winnable\":false,\"undo\":") +
               (a.undo < 0 ? std::string("null") : std::to_string(a.undo));
    case MoveAdvice::Kind::TooDeep: break;
    }
    return "\"next\":null,\"remaining\":null,\"winnable\":null,\"gave_up\":true";
}

MoveAdvisor::MoveAdvisor() = default;
MoveAdvisor::~MoveAdvisor() = default;

bool MoveAdvisor::StartLevel(const LevelConfig& config) {
    if (&config == m_Config && m_Whole) return true;
    Cancel();
    m_Known.clear();
    m_Trail.clear();
    m_TrailFrom = 0;
    m_Whole.reset();
    m_Config = &config;
    const LevelData& d = config.LevelData;
    m_Level = {};
    m_Level.hard = d.hard;
    m_Level.index = d.Level;
    m_Level.width = d.Width;
    m_Level.height = d.Height;
    for (const GridPos& p : d.ListPosBluePrintBlock) m_Level.blueprint.push_back({p.x, p.y});
    try {
        m_Whole = std::make_unique<Model>(m_Level);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Next move: ") + config.source + " cannot be searched: " + e.what());
        return false;
    }
    return true;
}

bool MoveAdvisor::Sample() {
    const size_t before = m_Trail.size() + m_TrailFrom;
    const State last = m_Trail.empty() ? State{} : m_Trail.back();
    m_AtRest = Look();
    if (m_Trail.size() + m_TrailFrom != before || (!m_Trail.empty() && !(m_Trail.back() == last))) ++m_Serial;
    return m_AtRest;
}

bool MoveAdvisor::Look() {
    GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (!game || !game->CurrentLevelConfig || !game->RawBlockManager || !game->WormController) return false;
    LevelScene scene;
    scene.game = game;
    scene.worm = game->WormController;
    scene.wood = game->RawBlockManager;
    scene.blueprint = game->BluePrintManager;
    if (!game->win && !SceneAtRest(scene)) return false;
    if (!StartLevel(*game->CurrentLevelConfig)) return false;
    const UndoManager* history = UndoManager::HasInstance() ? UndoManager::Instance() : nullptr;
    const size_t k = history ? history->movementDatas.size() : 0;
    const State now{scene.wood->WoodBits(), scene.worm->Cells()};
    if (game->win) return true; // the winning step never comes to rest in the trail
    if (k < m_TrailFrom) {
        m_Trail.assign(1, now);
        m_TrailFrom = k;
        return true;
    }
    if (k < m_TrailFrom + m_Trail.size()) {
        m_Trail.resize(k - m_TrailFrom + 1);
        m_Trail.back() = now;
        return true;
    }
    if (k == m_Trail.size() + 1 && !m_Trail.empty() && m_TrailFrom == 0) {
        // A step whose rest went unseen (a frame that ended before it) is found again by the
        // rules: the one position between the last one seen and this one, if only one fits.
        const State from = m_Trail.back();
        std::optional<State> between;
        bool several = false;
        for (Command a : kCommands) {
            const State mid = m_Whole->Next(from, a).state;
            for (Command b : kCommands) {
                if (m_Whole->Next(mid, b).state != now) continue;
                several = several || (between && *between != mid);
                between = mid;
            }
        }
        if (between && !several) m_Trail.push_back(*between);
    }
    if (k == m_Trail.size() + m_TrailFrom) {
        m_Trail.push_back(now);
    } else if (k > m_Trail.size() + m_TrailFrom) {
        // Nothing to go on: the trail starts again here, and no undo reaches further back.
        engine::Log::Warning("Next move: the history moved past positions not seen; undo counts start here");
        m_Trail.assign(1, now);
        m_TrailFrom = k;
    }
    return true;
}

const MoveAdvisor::Known* MoveAdvisor::Lookup(const State& s) const {
    const auto it = m_Known.find({s.wood, PackWorm(s.worm)});
    return it == m_Known.end() ? nullptr : &it->second;
}

void MoveAdvisor::Learn(const State& from, const SolveResult& r) {
    if (r.gaveUp) {
        m_Known[{from.wood, PackWorm(from.worm)}] = {.tooDeep = true};
        return;
    }
    if (!r.solved) {
        m_Known[{from.wood, PackWorm(from.worm)}] = {.winnable = false};
        return;
    }
    // Every position along a shortest win is as far from winning as what is left of it.
    const Model model(m_Level, from);
    State s = from;
    const int length = static_cast<int>(r.solution.size());
    for (int i = 0; i < length; ++i) {
        const Command c = *CommandFromChar(r.solution[static_cast<size_t>(i)]);
        m_Known.try_emplace({s.wood, PackWorm(s.worm)}, Known{.winnable = true, .next = c, .remaining = length - i});
        s = model.Next(s, c).state;
    }
}

bool MoveAdvisor::Ask() {
    if (!Sample() || m_Trail.empty()) return false;
    GameManager* game = GameManager::Instance();
    const size_t at = m_TrailFrom + m_Trail.size() - 1;
    if (m_Job && m_Job->at == at && m_Job->target == m_Trail.back()) return true;
    Cancel();
    m_HasAnswer = false;
    if (game && game->win) {
        Answer({.kind = MoveAdvice::Kind::Won});
        return true;
    }
    m_Job = std::make_unique<Job>();
    m_Job->target = m_Trail.back();
    m_Job->at = at;
    if (!Step() && m_Job->search) {
        // The frame of the press draws the "Thinking..." words: it gets the search's first
        // tables ready and leaves the search to the frames after it.
        m_Job->search->Prepare();
        m_Job->askedFrame = GetWorld().FrameCount();
        // Counted in this frame's work whether Update has run in it yet or not.
        m_ReadiedFrame = m_Job->askedFrame;
        m_ReadiedSeconds = m_Job->search->Seconds();
        m_LastFrameSeconds += m_ReadiedSeconds;
    }
    return true;
}

void MoveAdvisor::Cancel() {
    if (m_Job && m_Job->search) Retire(std::move(m_Job->search));
    m_Job.reset();
}

void MoveAdvisor::Retire(std::unique_ptr<StepwiseSearch> search) { m_Retired.push_back(std::move(search)); }

double MoveAdvisor::GiveBack(double seconds) {
    double took = 0.0;
    while (!m_Retired.empty() && took < seconds) {
        StepwiseSearch& search = *m_Retired.front();
        const double before = search.Seconds();
        const bool all = search.GiveBack(seconds - took);
        took += search.Seconds() - before;
        if (all) m_Retired.erase(m_Retired.begin());
    }
    return took;
}

void MoveAdvisor::SetLimits(uint64_t maxStates, uint64_t maxMemoryMib) {
    if (maxStates == m_MaxStates && maxMemoryMib == m_MaxMemoryMib) return;
    m_MaxStates = maxStates;
    m_MaxMemoryMib = maxMemoryMib;
    Cancel();
    m_HasAnswer = false;
    std::erase_if(m_Known, [](const auto& known) { return known.second.tooDeep; });
}

void MoveAdvisor::Answer(const MoveAdvice& advice) {
    m_Answer = advice;
    m_HasAnswer = true;
    m_AnswerAt = m_TrailFrom + m_Trail.size() - 1;
    m_AnswerState = m_Trail.empty() ? State{} : m_Trail.back();
    m_Job.reset();
}

bool MoveAdvisor::Step() {
    Job& job = *m_Job;
    for (;;) {
        if (job.search) {
            if (!job.search->Done()) return false;
            Learn(job.asking, job.search->Result());
            Retire(std::move(job.search));
        }
        // The position whose fate is wanted next.
        const State& s = job.back ? m_Trail[static_cast<size_t>((job.lo + job.hi) / 2) - m_TrailFrom] : job.target;
        const Known* known = Lookup(s);
        if (!known && !m_Whole->CanStillWin(s.wood)) {
            // Too much wood gone from a column: nothing can win, no search needed.
            m_Known[{s.wood, PackWorm(s.worm)}] = {.winnable = false};
            known = Lookup(s);
        }
        if (!known) {
            job.asking = s;
            job.search = std::make_unique<StepwiseSearch>(Model(m_Level, s),
                                                          SolveLimits{.maxStates = m_MaxStates, .maxMemoryMib = m_MaxMemoryMib});
            job.search->KeepWhenDone();
            return false;
        }
        if (known->tooDeep) {
            Answer({.kind = MoveAdvice::Kind::TooDeep});
            return true;
        }
        if (!job.back) {
            if (known->winnable) {
                Answer({.kind = MoveAdvice::Kind::Move, .next = known->next, .remaining = known->remaining});
                return true;
            }
            job.back = true;
            job.lo = static_cast<long>(m_TrailFrom) - 1;
            job.hi = static_cast<long>(job.at);
        } else {
            const long mid = (job.lo + job.hi) / 2;
            (known->winnable ? job.lo : job.hi) = mid;
        }
        if (job.hi - job.lo <= 1) {
            const int undo = job.lo < static_cast<long>(m_TrailFrom) ? -1 : static_cast<int>(static_cast<long>(job.at) - job.lo);
            Answer({.kind = MoveAdvice::Kind::NoWayBack, .undo = undo});
            return true;
        }
    }
}

void MoveAdvisor::Work(double seconds) {
    double spent = 0.0;
    while (m_Job) {
        if (Step()) break;
        StepwiseSearch& search = *m_Job->search;
        const double before = search.Seconds();
        // Small slices, each sized at the rate the last ones ran, with the clock read between
        // them: a slice that runs slower than foreseen (a layer's merge, a table that grows)
        // overruns the frame's share by one small slice at most.
        const size_t budget =
            seconds < 0 ? SIZE_MAX / 8
                        : std::clamp(static_cast<size_t>(m_Rate * std::min(seconds - spent, seconds / kSlices)),
                                     kLeastBudget, kMostBudget);
        search.Run(budget);
        const double took = search.Seconds() - before;
        spent += took;
        if (seconds >= 0 && !search.Done() && took > 0) {
            // Halfway to the rate just seen, to ride out a slow or a fast slice.
            m_Rate = std::sqrt(m_Rate * std::max(static_cast<double>(budget) / took, 1.0));
        }
        if (seconds >= 0 && spent >= seconds) break;
    }
    m_LastFrameSeconds = spent;
}

void MoveAdvisor::Update() {
    const double gaveBack = GiveBack(kGiveBackSeconds);
    m_LastFrameSeconds = gaveBack + (m_ReadiedFrame == GetWorld().FrameCount() ? m_ReadiedSeconds : 0.0);
    if (!m_Job && !m_HasAnswer) {
        Sample();
        return;
    }
    const bool rest = Sample();
    const size_t at = m_TrailFrom + m_Trail.size() - 1;
    const bool same = rest && !m_Trail.empty() &&
                      (m_Job ? m_Job->at == at && m_Job->target == m_Trail.back()
                             : m_AnswerAt == at && m_AnswerState == m_Trail.back());
    if (!same) {
        // A move (or a new level) makes the question and its answer stale.
        Cancel();
        m_HasAnswer = false;
        return;
    }
    if (m_Job && m_Job->askedFrame != GetWorld().FrameCount()) {
        Work(std::max(kFrameSeconds - gaveBack, 0.0));
        m_LastFrameSeconds += gaveBack;
    }
}

std::optional<MoveAdvice> MoveAdvisor::AnswerNow() {
    if (!Ask()) return std::nullopt;
    Work(-1.0);
    if (!m_HasAnswer) return std::nullopt;
    return m_Answer;
}

namespace {

// The fewest commands from one position of the history to the next: one, or a few where the
// history let steps go (a worm that fell, a worm carried back).
std::string Between(const Model& model, const State& from, const State& to) {
    constexpr size_t kMostSteps = 8;
    std::vector<std::pair<State, std::string>> layer{{from, ""}}, next;
    std::vector<State> seen{from};
    for (size_t d = 0; d < kMostSteps && !layer.empty(); ++d) {
        next.clear();
        for (const auto& [s, path] : layer) {
            for (Command c : kCommands) {
                const Successor r = model.Next(s, c);
                if (r.won || r.outcome == Outcome::Refused || r.outcome == Outcome::Blocked) continue;
                if (r.state == to) return path + ToChar(c);
                if (std::find(seen.begin(), seen.end(), r.state) != seen.end()) continue;
                seen.push_back(r.state);
                next.emplace_back(r.state, path + ToChar(c));
            }
        }
        layer.swap(next);
    }
    return {};
}

} // namespace

std::string MoveAdvisor::PlayedCommands() const {
    std::string out;
    if (!m_Whole || m_TrailFrom != 0) return out;
    for (size_t i = 0; i + 1 < m_Trail.size(); ++i) out += Between(*m_Whole, m_Trail[i], m_Trail[i + 1]);
    // The winning step is never at rest in the trail: it is the one command that wins from its end.
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (game && game->win && !m_Trail.empty()) {
        for (Command c : kCommands) {
            if (m_Whole->Next(m_Trail.back(), c).won) {
                out += ToChar(c);
                break;
            }
        }
    }
    return out;
}
