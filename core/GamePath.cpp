#include "core/GamePath.h"

#include "core/Console.h"
#include "platform/Process.h"

void CreateGamePath() {
  if (nCfg::GamePath::m_instance != nullptr) return;
  nCfg::GamePath::m_instance = new nCfg::GamePath(DirectoryOfPath(GetModuleFileName()));
}

void KillGamePath() {
  delete nCfg::GamePath::m_instance;
  nCfg::GamePath::m_instance = nullptr;
}
