/*
 * Puts the shared camera into the menu's state on loading and answers "NewGame" with a loaded hero
 * choice. The menu holds that screen by reference, and GUIScene handles the other names.
 */
#include "screens/MainMenuScene.h"

#include "render/Camera.h"
#include "render/TextManager.h"
#include "screens/ChooseHeroScene.h"

CMainMenuScene::CMainMenuScene(nScript::TableGet& /*args*/) : GUIScene(1) {}

CMainMenuScene::~CMainMenuScene() noexcept(false) { m_pHeroChoice.Release(); }

ST_CAMERA_STATE CMainMenuScene::MenuCameraState() {
  return ST_CAMERA_STATE(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 0, 0), 10.0f, 50.0f, 1.0f,
                         30000.0f, 1.3333333f, false, 0.0f, false);
}

void CMainMenuScene::Load(std::string name, const nScript::Table& args, bool capture) {
  GUIScene::Load(std::move(name), args, capture);
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetState(MenuCameraState());  // marks the view and the projection changed
  // The camera is brought up to date before its state is copied into m_GuiCamera.
  camera->UpdateNow();
  camera->GetState(m_GuiCamera);
}

void CMainMenuScene::Activate(CScene* previousScene) {
  GUIScene::Activate(previousScene);
  // Runs after the base activation, so the menu's own manager is the current one at the end.
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
}

CScene* CMainMenuScene::GetNextScene() {
  if (m_sNextScene != "NewGame") return GUIScene::GetNextScene();
  // The reference keeps the new screen alive while it loads; the previous one goes now.
  m_pHeroChoice = new ChooseHeroScene();
  m_pHeroChoice->Load("ChooseHeroScene", nScript::Table(), true);
  return m_pHeroChoice.Get();
}

const ST_LUA_METHOD<CMainMenuScene>* CMainMenuScene::LuaMethods() {
  // The table holds nothing but its null end entry, as the menu adds no Lua methods to those of
  // LuaBase.
  static const ST_LUA_METHOD<CMainMenuScene> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterMainMenuSceneClass() { CLuaClass<CMainMenuScene>::Register("MainMenuSceneClass"); }
