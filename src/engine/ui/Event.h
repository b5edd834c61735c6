#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

// A multicast callback list (button clicks, value changes). Listeners added while the event
// runs wait for the next Invoke; listeners removed while it runs are skipped at once.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        const int id = ++m_NextId;
        m_Listeners.push_back({id, std::move(listener)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& l : m_Listeners) {
            if (l.id == id) l.fn = nullptr;
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : m_Listeners) l.fn = nullptr;
        Compact();
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& l : m_Listeners) n += l.fn ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        ++m_Depth;
        const size_t count = m_Listeners.size();
        for (size_t i = 0; i < count && i < m_Listeners.size(); ++i) {
            // Copy out: a listener may add listeners, which can move the vector.
            if (m_Listeners[i].fn) {
                Listener fn = m_Listeners[i].fn;
                fn(args...);
            }
        }
        --m_Depth;
        Compact();
    }

private:
    struct Slot {
        int id = 0;
        Listener fn;
    };
    void Compact() {
        if (m_Depth > 0) return;
        std::erase_if(m_Listeners, [](const Slot& s) { return !s.fn; });
    }
    std::vector<Slot> m_Listeners;
    int m_NextId = 0;
    int m_Depth = 0;
};

} // namespace engine
