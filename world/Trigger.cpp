#include "world/Trigger.h"

#include "core/GameException.h"
#include "world/TriggersManager.h"

CTrigger::CTrigger(int list) : m_nList(list) {
  CTriggersManager* manager = CTriggersManager::GetCurrent();
  if (manager == nullptr) THROW_GAME_EXCEPTION("CTrigger: no triggers manager is current");
  if (list < 0 || list >= CTriggersManager::LIST_COUNT) THROW_GAME_EXCEPTION("CTrigger: no such trigger list");
  std::list<CTrigger*>& triggers = manager->m_Lists[list];
  m_itNode = triggers.insert(triggers.end(), this);
  m_pManager = manager;
}

CTrigger::~CTrigger() noexcept(false) {
  if (m_pManager != nullptr) m_pManager->m_Lists[m_nList].erase(m_itNode);
}

bool CTrigger::Update(float elapsedMs) {
  m_fAccum += elapsedMs;
  if (m_fAccum < m_fStep) return false;
  do {
    if (Step()) return true;
    const float before = m_fAccum;
    m_fAccum -= m_fStep;
    // A time so large (or infinite) that a step does not shrink it would repeat forever:
    // the rest is dropped instead.
    if (!(m_fAccum < before)) {
      m_fAccum = 0.0f;
      break;
    }
  } while (m_fStep <= m_fAccum);
  return false;
}
