#include "infra/GameContext.h"

#include <algorithm>
#include <atomic>

#include "engine/World.h"

namespace {

// The contexts entered on this thread, latest last.
std::vector<GameContext*>& Entered() {
    thread_local std::vector<GameContext*> entered;
    return entered;
}

void Remove(GameContext* context) {
    std::vector<GameContext*>& entered = Entered();
    const auto last = std::find(entered.rbegin(), entered.rend(), context);
    if (last != entered.rend()) entered.erase(std::next(last).base());
}

} // namespace

GameContext::~GameContext() {
    // A context is never current once gone, whatever was not left.
    std::vector<GameContext*>& entered = Entered();
    entered.erase(std::remove(entered.begin(), entered.end(), this), entered.end());
    // Latest first: a part made later may hold on to one made before it.
    while (!m_Slots.empty()) m_Slots.pop_back();
}

GameContext& GameContext::Current() {
    const std::vector<GameContext*>& entered = Entered();
    if (!entered.empty()) return *entered.back();
    thread_local GameContext own;
    return own;
}

void GameContext::Enter() { Entered().push_back(this); }

void GameContext::Leave() { Remove(this); }

std::size_t GameContext::NextSlotId() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

GameContext::Scope::Scope(GameContext& context, engine::World* world)
    : m_Context(context), m_PreviousWorld(engine::World::Current()), m_SetWorld(world != nullptr) {
    m_Context.Enter();
    if (world) engine::World::MakeCurrent(world);
}

GameContext::Scope::~Scope() {
    m_Context.Leave();
    if (m_SetWorld) engine::World::MakeCurrent(m_PreviousWorld);
}
