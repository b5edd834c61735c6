#include "progress/Apple.h"

#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/LevelManager.h"

// Registered only while enabled, so the bus never calls a mark that has gone away.
void Apple::OnEnable() {
    EventHandler::RegisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Apple::Refresh));
    Refresh();
}

void Apple::OnDisable() {
    EventHandler::UnregisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Apple::Refresh));
}

void Apple::Bind(bool hard, int32_t level) {
    m_Hard = hard;
    m_Level = level;
    Refresh();
}

void Apple::Refresh() {
    // Until the list binds it to a level the picture is not ours to hide.
    if (m_Level < 0) return;
    // Looked up when needed: the renderer may be added after this component.
    if (!m_Sprite) m_Sprite = GetComponent<engine::SpriteRenderer>();
    engine::SpriteRenderer* sprite = m_Sprite.Get();
    if (!sprite) return;
    LevelManager* marks = LevelManager::HasInstance() ? LevelManager::Instance() : nullptr;
    sprite->SetEnabled(marks != nullptr && marks->Mark(m_Hard, m_Level) == 1);
}

void Apple::Done() {
    GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
    Refresh();
}
