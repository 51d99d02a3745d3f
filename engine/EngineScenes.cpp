// CEngine: the scenes it owns. The first scene is the main menu, or in a run without the menu
// ("-nologo") the world level; a new game from the hero choice makes a new world level. The
// tests of the environment start the first test scene in its place. The main menu owns the
// screens opened over it (the hero choice, the credits), the first test scene those opened
// from it; the world level is the engine's own.
#include <memory>

#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "gui/GUIScene.h"
#include "screens/MainMenuScene.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/VM.h"
#include "world/WorldLevel.h"

void CEngine::BuildFirstScene() {
  if (m_bNoMenu) {
    BuildWorldLevel("");
    return;
  }
  BuildMainMenu();
  m_pCurrentScene = m_pMainMenu;
}

CWorldLevel* CEngine::GetWorldLevel() { return CWorldLevel::s_pEngineLevel; }

void CEngine::BuildWorldLevel(const std::string& saveName) {
  if (s_bStandInWorld) {
    BuildStandInWorld();
    return;
  }
  // A level whose initialisation fails goes at once: the error comes through.
  auto level = std::make_unique<CWorldLevel>();
  // The hero's appearance belongs to the start of a game, not to a loaded one or a new continent.
  CWorldLevel::s_bNewGame = m_bNewGame && saveName.empty();
  level->Init("", saveName);
  m_pCurrentScene = level.release();
}

void CEngine::DeleteWorldLevel() {
  CWorldLevel* level = CWorldLevel::s_pEngineLevel;
  if (level == nullptr) return;
  if (m_pCurrentScene == level) m_pCurrentScene = nullptr;
  if (m_pPrevScene == level) m_pPrevScene = nullptr;
  delete level;
}

void CEngine::BuildStandInWorld() {
  m_pTestScene = std::make_unique<CTestScene>(CTestScene::FirstSceneName(), nullptr);
  m_pCurrentScene = m_pTestScene.get();
  // The world level keeps the music going.
  LendSoundManagers(m_pTestScene.get());
}

void CEngine::DeleteFirstScene() {
  if (m_pTestScene && m_pTestScene->Owns(m_pCurrentScene)) m_pCurrentScene = nullptr;
  if (m_pTestScene && m_pTestScene->Owns(m_pPrevScene)) m_pPrevScene = nullptr;
  m_pTestScene.reset();
}

void CEngine::BuildMainMenu() {
  lua_State* L = nScript::g_pLuaState;
  lua_pushstring(L, "dummy");
  {
    nScript::TableGet args("dummy", 1, true);
    m_pMainMenu = new CMainMenuScene(args);
  }
  // The menu's music and ambience: borrowed, they go on in the screens opened over it.
  LendSoundManagers(m_pMainMenu);
  m_pMainMenu->Load("MainMenu", nScript::Table(), true);
}

bool CEngine::MenuOwns(const CScene* scene) const {
  if (m_pMainMenu == nullptr || scene == nullptr) return false;
  // The menu, the hero choice, and the chains of screens opened over each.
  const GUIScene* roots[] = {m_pMainMenu, m_pMainMenu->GetHeroChoice()};
  for (const GUIScene* screen : roots) {
    for (; screen != nullptr; screen = screen->GetChild()) {
      if (screen == scene) return true;
    }
  }
  return false;
}

void CEngine::DeleteMainMenu() {
  if (m_pMainMenu == nullptr) return;
  if (MenuOwns(m_pCurrentScene)) m_pCurrentScene = nullptr;
  if (MenuOwns(m_pPrevScene)) m_pPrevScene = nullptr;
  CMainMenuScene* menu = m_pMainMenu;
  m_pMainMenu = nullptr;
  delete menu;
}
