#pragma once
// The game's help from where the worm stands: the first move of a shortest win from the
// position at rest, or, once nothing wins from there, the fewest undos back to a position that
// still can. Searches run a slice a frame (about kFrameSeconds of work), so the game goes on
// drawing and taking input; a move made meanwhile drops the question. Answers are kept per
// position, with those of every position along a shortest win found on the way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "infra/MonoSingleton.h"
#include "solver/Model.h"
#include "solver/Stepwise.h"

struct LevelConfig;

struct MoveAdvice {
    enum class Kind : uint8_t {
        Move,      // `next` starts a shortest win of `remaining` moves
        Won,       // the level is won already
        NoWayBack, // nothing wins from here; `undo` undos reach a position that still does
        TooDeep,   // the search reached its limits first
    };
    Kind kind = Kind::TooDeep;
    sawdust::rules::Command next = sawdust::rules::Command::Up;
    int remaining = 0;
    int undo = -1; // NoWayBack: -1 when not even the level's start can be won
};

// `"next":"R","remaining":4,"winnable":true` (and `"undo":N` when not winnable; all null with
// `"gave_up":true` when the search reached its limits): the headless runner's --next fields.
std::string MoveAdviceJson(const MoveAdvice& advice);

class MoveAdvisor : public MonoSingleton<MoveAdvisor> {
public:
    static constexpr double kFrameSeconds = 0.010;
    // Of which giving back what finished searches held may take this much: all at once, the
    // hardest level's tables take longer than a frame to free in the browser.
    static constexpr double kGiveBackSeconds = 0.002;
    // Bounds that no shipped level comes near from any position (the hardest start visits
    // about 1.5 million states) and that still fit a browser's memory.
    static constexpr uint64_t kMaxStates = 6'000'000;
    static constexpr uint64_t kMaxMemoryMib = 512;

    MoveAdvisor();
    ~MoveAdvisor() override;

    // The search's bounds, kMaxStates and kMaxMemoryMib unless set: a lower bound lets a test
    // reach the give-up answer on a small level. A change drops the question being worked on
    // and the give-ups met under the old bounds; what a finished search proved stays known.
    void SetLimits(uint64_t maxStates, uint64_t maxMemoryMib = kMaxMemoryMib);
    uint64_t MaxStates() const { return m_MaxStates; }
    uint64_t MaxMemoryMib() const { return m_MaxMemoryMib; }

    // Starts working out the advice for the position at rest now (a known answer is there at
    // once). False, asking nothing, while the board moves or no level is played.
    bool Ask();
    void Cancel();
    // A question is being worked on.
    bool Busy() const { return m_Job != nullptr; }
    // Searches finished or dropped whose memory is still being given back.
    size_t Retired() const { return m_Retired.size(); }
    // The answer to the question asked for the position at rest now; null until it is known
    // and once the position has changed.
    const MoveAdvice* Answer() const { return m_HasAnswer ? &m_Answer : nullptr; }
    // Asks and works the answer out to the end at once, frames or not (the headless runner).
    std::optional<MoveAdvice> AnswerNow();

    // The position the history stands at now and the commands it took from the level's start
    // (undone moves left out); empty before the first rest of a level.
    std::string PlayedCommands() const;
    // The positions at rest, one for each length of the history, the level's start first.
    const std::vector<sawdust::solver::State>& Trail() const { return m_Trail; }
    // The model of the level being played (null before its first rest).
    const sawdust::solver::Model* Whole() const { return m_Whole.get(); }

    // Changes whenever the position at rest does (a move, an undo, a new level).
    uint64_t Serial() const { return m_Serial; }
    // The board was at rest at the last look.
    bool AtRest() const { return m_AtRest; }
    // The length of the history the position at rest stands at.
    size_t At() const { return m_TrailFrom + m_Trail.size() - 1; }

    // States a second the last slices expanded, which sizes the next ones.
    double Rate() const { return m_Rate; }
    // Seconds of search work done in the last frame, giving memory back included (for the
    // bench's frame figures).
    double LastFrameSeconds() const { return m_LastFrameSeconds; }

    // Reads the position at rest into the trail; false while the board moves. Update does it
    // every frame; a caller that needs it before the next frame calls it.
    bool Sample();

protected:
    void Update() override;

private:
    struct Known {
        bool tooDeep = false;
        bool winnable = false;
        sawdust::rules::Command next = sawdust::rules::Command::Up;
        int remaining = 0;
    };
    struct Key {
        sawdust::solver::Wood wood;
        uint16_t worm;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return static_cast<size_t>(sawdust::solver::StateHash(k.wood, k.worm)); }
    };
    struct Job;

    bool StartLevel(const LevelConfig& config);
    bool Look();
    const Known* Lookup(const sawdust::solver::State& s) const;
    void Learn(const sawdust::solver::State& s, const sawdust::solver::SolveResult& r);
    // Runs the job for up to `seconds` of search work (or to its end when negative).
    void Work(double seconds);
    // Moves the job on by what is known; true once it has its answer.
    bool Step();
    void Answer(const MoveAdvice& advice);
    void Retire(std::unique_ptr<sawdust::solver::StepwiseSearch> search);
    // Gives back what retired searches hold for about `seconds`; the seconds it took.
    double GiveBack(double seconds);

    const LevelConfig* m_Config = nullptr;
    std::unique_ptr<sawdust::solver::Model> m_Whole;
    sawdust::solver::Level m_Level;
    std::vector<sawdust::solver::State> m_Trail;
    size_t m_TrailFrom = 0; // the history length of the trail's first position (0 in play)
    std::unordered_map<Key, Known, KeyHash> m_Known;
    std::unique_ptr<Job> m_Job;
    std::vector<std::unique_ptr<sawdust::solver::StepwiseSearch>> m_Retired;
    MoveAdvice m_Answer;
    bool m_HasAnswer = false;
    size_t m_AnswerAt = 0; // the history length and position the answer belongs to
    sawdust::solver::State m_AnswerState;
    uint64_t m_MaxStates = kMaxStates;
    uint64_t m_MaxMemoryMib = kMaxMemoryMib;
    double m_Rate = 500'000.0; // a first guess; the first slices correct it
    double m_LastFrameSeconds = 0.0;
    uint64_t m_ReadiedFrame = UINT64_MAX; // the frame a question's search was readied in, and
    double m_ReadiedSeconds = 0.0;         // what that took, counted in that frame's work
    uint64_t m_Serial = 0;
    bool m_AtRest = false;
};
