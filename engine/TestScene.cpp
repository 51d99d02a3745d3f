#include "engine/TestScene.h"

#include <utility>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "engine/Engine.h"
#include "engine/TestBattle.h"
#include "gui/GUIScene.h"
#include "render/BackBufferTexture.h"
#include "render/Checkers.h"
#include "render/FPSCounter.h"
#include "render/RenderDevice.h"
#include "render/ShadowManager.h"
#include "render/TextManager.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/ScriptObjectScene.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

namespace {

// The scripts' table of scene descriptions.
constexpr const char* SCENES_TABLE = "TestScenes";

nScript::Table SceneTable(const std::string& name) {
  const nScript::Table scenes(SCENES_TABLE);
  if (scenes.GetType(name.c_str()) == LUA_TTABLE) return scenes.GetTable(name.c_str());
  THROW_GAME_EXCEPTION("Нет описания сцены " + std::string(SCENES_TABLE) + "." + name);
}

}  // namespace

CTestScene::CTestScene(const std::string& name, CTestScene* root) : m_pRoot(root), m_Table(SceneTable(name)) {
  m_sName = name;
}

CTestScene::~CTestScene() noexcept(false) {
  if (g_pScriptObjectScene == this) g_pScriptObjectScene = nullptr;
  // The opened scenes and screens go first: they may point back at this one.
  m_Screens.clear();
  m_Opened.clear();
  ReleaseTime();
  ReleaseWorld();
  DeleteOwnedObjects();
  m_pBattle.reset();
  m_pShadows.reset();
  m_pFPS.reset();
  m_pText.reset();
}

std::string CTestScene::FirstSceneName() { return nScript::Table(SCENES_TABLE).GetString("First"); }

void CTestScene::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  m_pNextScene = nullptr;
  ShowFPS();
  ShowModels();
  ShowWorld();
  CallScript("Activate");
}

void CTestScene::Resume() {
  m_pNextScene = nullptr;
  ShowFPS();
  ShowModels();
  ShowWorld();
  CallScript("Resume");
}

void CTestScene::Update(float elapsedMs) {
  CScene::Update(elapsedMs);
  if (m_pFPS) {
    m_pFPS->Update(elapsedMs);
    m_pText->Update(elapsedMs);
  }
  Walk(elapsedMs);
  CallScript("Update", 1, [elapsedMs](lua_State* L) { lua_pushnumber(L, elapsedMs); });
  if (const CInput* input = CSingleton<CInput>::m_instance) {
    for (std::size_t i = 0; i < input->m_Keys.GetCount(); ++i) {
      const NInput::ST_KEY_TYPE& key = input->m_Keys[i];
      if (key.key != 0) OnKey(key.key, key.isDown != 0);  // 0: an event already consumed
    }
  }
  ReadSwitch();
}

void CTestScene::Render() {
  const int type = m_Table.GetType("Color");
  if (type == LUA_TNUMBER && g_pD3DDevice != nullptr) {
    // The rectangle on the virtual 800 x 600 screen, scaled to the screen.
    float x = 0.0f, y = 0.0f, w = 800.0f, h = 600.0f;
    if (m_Table.GetType("Rect") == LUA_TTABLE) {
      const nScript::Table rect = m_Table.GetTable("Rect");
      x = rect.GetNumber(1, 0.0f);
      y = rect.GetNumber(2, 0.0f);
      w = rect.GetNumber(3, 800.0f);
      h = rect.GetNumber(4, 600.0f);
    }
    const float sx = g_fScreenWidth / 800.0f, sy = g_fScreenHeight / 600.0f;
    const D3DRECT area{TruncateToInt(x * sx), TruncateToInt(y * sy), TruncateToInt((x + w) * sx),
                       TruncateToInt((y + h) * sy)};
    // A colour above 2^31 would not fit a float-to-integer; read the double.
    lua_State* L = nScript::g_pLuaState;
    lua::CLuaStackGuard guard(L);
    m_Table.PushValue();
    nScript::CLuaGate::GetField(L, -1, "Color");
    const D3DCOLOR colour = WrapToUInt32(lua_tonumber(L, -1));
    g_pD3DDevice->Clear(1, &area, D3DCLEAR_TARGET, colour, 1.0f, 0);
  }
  CScene::Render();
  if (m_pText && g_pD3DDevice != nullptr) m_pText->Render();
}

void CTestScene::OnKey(std::uint8_t key, bool down) {
  CallScript("OnKey", 2, [key, down](lua_State* L) {
    lua_pushnumber(L, key);
    lua_pushboolean(L, down);
  });
}

bool CTestScene::Owns(const CScene* scene) const {
  if (scene == this) return true;
  for (const auto& [name, opened] : m_Opened) {
    if (opened.get() == scene) return true;
  }
  for (const auto& [name, screen] : m_Screens) {
    if (screen.Get() == scene) return true;
  }
  return false;
}

CScene* CTestScene::GetNextScene() {
  if (!m_sPendingScreen.empty()) {
    const std::string screen = std::exchange(m_sPendingScreen, std::string());
    CaptureBackdrop();
    m_pNextScene = OpenScreen(screen);
  }
  return m_pNextScene;
}

template <class Push>
void CTestScene::CallScript(const char* function, int nArgs, Push push) {
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  m_Table.PushValue();
  nScript::CLuaGate::GetField(L, -1, function);
  if (!lua_isfunction(L, -1)) return;
  lua_pushvalue(L, -2);
  push(L);
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(L, nArgs + 1, 0);  // unprotected, as every call into the scripts
}

void CTestScene::CallScript(const char* function) {
  CallScript(function, 0, [](lua_State*) {});
}

void CTestScene::ReadSwitch() {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine == nullptr) return;
  if (m_Table.GetType("Next") == LUA_TSTRING) {
    const std::string next = m_Table.GetString("Next");
    const bool keepWayBack = m_Table.GetBool("Return", false);
    m_Table.SetNil("Next");
    const nScript::Table entry = SceneTable(next);
    if (entry.GetType("GUI") == LUA_TSTRING) {
      // A screen is built when the engine asks for it, so that its elements join it and not
      // this scene; screens always keep the way back.
      m_sPendingScreen = entry.GetString("GUI");
      m_pNextScene = nullptr;
      engine->SetState(ES_RETURN_SCENE);
      return;
    }
    m_pNextScene = Open(next);
    engine->SetState(keepWayBack ? ES_RETURN_SCENE : ES_NEXT_SCENE);
  } else if (m_Table.GetBool("Back", false)) {
    m_Table.SetNil("Back");
    m_pNextScene = m_pPrevScene;
    engine->SetState(ES_NEXT_SCENE);
  } else if (m_Table.GetBool("Quit", false)) {
    m_Table.SetNil("Quit");
    m_pNextScene = nullptr;
    engine->SetState(ES_NEXT_SCENE);
  }
}

CTestScene* CTestScene::Open(const std::string& name) {
  CTestScene* root = m_pRoot != nullptr ? m_pRoot : this;
  if (root->m_sName == name) return root;
  auto& slot = root->m_Opened[name];
  if (!slot) slot = std::make_unique<CTestScene>(name, root);
  return slot.get();
}

void CTestScene::CaptureBackdrop() {
  CBackBufferTexture* backdrop = CBackBufferTexture::m_instance;
  if (backdrop == nullptr || g_pD3DDevice == nullptr) return;
  CCheckers shade;
  backdrop->BeginScene();
  Render();
  shade.Render();
  backdrop->EndScene();
}

GUIScene* CTestScene::OpenScreen(const std::string& screen) {
  CTestScene* root = m_pRoot != nullptr ? m_pRoot : this;
  CRefPtr<GUIScene>& slot = root->m_Screens[screen];
  if (slot.Get() == nullptr) {
    CRefPtr<GUIScene> made(new GUIScene(1));
    made->Load(screen, nScript::Table(), true);
    slot = made;
  }
  return slot.Get();
}

void CTestScene::ShowFPS() {
  if (m_pText) {
    m_pText->SetCurrent();
    return;
  }
  if (m_Table.GetType("FPS") != LUA_TTABLE) return;
  const nScript::Table fps = m_Table.GetTable("FPS");
  auto text = std::make_unique<CTextManager>();
  text->SetCurrent();
  auto counter = std::make_unique<CFPSCounter>();
  counter->Init(fps.GetNumber(1, 0.0f), fps.GetNumber(2, 0.0f), fps.GetNumber(3, 20.0f), fps.GetNumber(4, 1.0f),
                fps.GetString(5, "fCenturyGothic"),
                fps.GetString(6, "checkers.tga"));
  m_pText = std::move(text);
  m_pFPS = std::move(counter);
}
