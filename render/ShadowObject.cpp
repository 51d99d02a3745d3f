#include "render/ShadowObject.h"

#include <algorithm>

#include "render/ShadowManager.h"

CShadowObject::CShadowObject(bool registerNow) {
  if (registerNow && g_pShadowManager != nullptr) g_pShadowManager->Register(this);
}

CShadowObject::~CShadowObject() noexcept(false) {
  if (g_pShadowManager != nullptr) g_pShadowManager->Unregister(this);
  // A manager's Forget calls back ForgetManager: work on a copy.
  const std::vector<CShadowManager*> managers = m_Managers;
  for (CShadowManager* manager : managers) manager->Forget(this);
  m_Managers.clear();
  m_pBox.Release();
}

void CShadowObject::NoteManager(CShadowManager* manager) {
  if (std::find(m_Managers.begin(), m_Managers.end(), manager) == m_Managers.end()) m_Managers.push_back(manager);
}

void CShadowObject::ForgetManager(CShadowManager* manager) {
  m_Managers.erase(std::remove(m_Managers.begin(), m_Managers.end(), manager), m_Managers.end());
}
