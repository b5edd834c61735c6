/*
 * Stores the bus's handler lists and idle wrappers, while the header's templates do the typed
 * work. Registering appends a wrapper to a list, and firing looks the list up again through
 * GetActionList after each handler. Unregistering moves the wrapper into the pool, then drops its
 * list if that left it empty. A later registration of the same kind takes the wrapper back out
 * through TakeIdle.
 */
#include "infra/EventHandler.h"

#include <unordered_map>

#include "infra/GameContext.h"

struct EventHandler::Tables {
    // Idle wrappers by kind, used as stacks (last in, first out).
    std::unordered_map<std::type_index, std::vector<std::unique_ptr<InvokableActionBase>>> m_GenericPool;
    std::unordered_map<const void*, std::unordered_map<std::string, ActionList>> s_EventTable;
    std::unordered_map<std::string, ActionList> s_GlobalEventTable;
};

// Each game has its own bus: the tables belong to the game context current on this thread.
EventHandler::Tables& EventHandler::State() { return GameContext::Local<Tables>(); }

void EventHandler::RegisterEvent(const std::string& eventName, std::unique_ptr<InvokableActionBase> invokable) {
    // The first registration under a name creates its list. Appending keeps lists oldest first,
    // which Dispatch's backward walk and RemoveOldest's forward scan both rely on.
    State().s_GlobalEventTable[eventName].push_back(std::move(invokable));
}

void EventHandler::RegisterEvent(const void* owner, const std::string& eventName,
                                 std::unique_ptr<InvokableActionBase> invokable) {
    State().s_EventTable[owner][eventName].push_back(std::move(invokable));
}

std::unique_ptr<InvokableActionBase> EventHandler::TakeIdle(std::type_index kind) {
    auto& pool = State().m_GenericPool;
    auto it = pool.find(kind);
    // A kind's stack stays in the map after its last wrapper is taken, so an empty stack also
    // means none idle.
    if (it == pool.end() || it->second.empty()) return nullptr;
    std::unique_ptr<InvokableActionBase> idle = std::move(it->second.back());
    it->second.pop_back();
    return idle;
}

void EventHandler::ReturnInvokable(std::unique_ptr<InvokableActionBase> invokable) {
    // The wrapper keeps its old callback until it is initialized again; it is in no list, so
    // nothing calls it meanwhile.
    const InvokableActionBase& wrapper = *invokable;
    // typeid on the base reference gives the wrapper's concrete type, the same key GetInvokable
    // asks for, which is what makes its static_cast valid.
    State().m_GenericPool[typeid(wrapper)].push_back(std::move(invokable));
}

EventHandler::ActionList* EventHandler::GetActionList(const std::string& eventName) {
    auto& table = State().s_GlobalEventTable;
    // find rather than operator[], so that firing an event nobody listens to leaves no empty list
    // behind.
    auto it = table.find(eventName);
    return it == table.end() ? nullptr : &it->second;
}

EventHandler::ActionList* EventHandler::GetActionList(const void* owner, const std::string& eventName) {
    auto& table = State().s_EventTable;
    auto ownerIt = table.find(owner);
    if (ownerIt == table.end()) return nullptr;
    auto it = ownerIt->second.find(eventName);
    return it == ownerIt->second.end() ? nullptr : &it->second;
}

void EventHandler::CheckForEventRemoval(const std::string& eventName, const ActionList& actionList) {
    if (actionList.empty()) State().s_GlobalEventTable.erase(eventName);
}

void EventHandler::CheckForEventRemoval(const void* owner, const std::string& eventName,
                                        const ActionList& actionList) {
    if (!actionList.empty()) return;
    auto& table = State().s_EventTable;
    auto ownerIt = table.find(owner);
    if (ownerIt == table.end()) return;
    // This destroys the list actionList refers to, so its emptiness is tested beforehand. An owner
    // with lists "a" and "b" keeps its entry when "a" goes and loses it with "b".
    ownerIt->second.erase(eventName);
    if (ownerIt->second.empty()) table.erase(ownerIt);
}

void EventHandler::ResetForTests() {
    Tables& tables = State();
    tables.s_GlobalEventTable.clear();
    tables.s_EventTable.clear();
    tables.m_GenericPool.clear();
}

bool EventHandler::HasGlobalList(const std::string& eventName) { return GetActionList(eventName) != nullptr; }

bool EventHandler::HasOwnerKey(const void* owner) { return State().s_EventTable.count(owner) != 0; }

std::size_t EventHandler::IdleCount(std::type_index kind) {
    const auto& pool = State().m_GenericPool;
    auto it = pool.find(kind);
    return it == pool.end() ? 0 : it->second.size();
}
