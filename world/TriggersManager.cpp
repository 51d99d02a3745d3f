#include "world/TriggersManager.h"

#include "world/Trigger.h"

CTriggersManager::CTriggersManager(CScene* ownerScene)
    : CUpdateObject(std::string(), nullptr), m_pOwnerScene(ownerScene) {}

CTriggersManager::~CTriggersManager() noexcept(false) {
  if (s_pCurrent == this) {
    s_pCurrent = nullptr;
    s_pOwnerScene = nullptr;
  }
  // Each trigger unlinks itself from its list.
  for (std::list<CTrigger*>& triggers : m_Lists) {
    while (!triggers.empty()) delete triggers.front();
  }
}

void CTriggersManager::Update(float elapsedMs) {
  for (std::list<CTrigger*>& triggers : m_Lists) {
    for (auto it = triggers.begin(); it != triggers.end();) {
      // Moved on first: a trigger that ends deletes itself and its node.
      CTrigger* trigger = *it++;
      if (trigger->Update(elapsedMs)) break;
    }
  }
}

void CTriggersManager::MakeCurrent() {
  s_pCurrent = this;
  s_pOwnerScene = m_pOwnerScene;
}
