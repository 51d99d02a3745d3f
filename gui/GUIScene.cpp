// The GUI scene: building a screen from its Lua table, the frame, the switches between screens. The
// Lua method set is in GUISceneLua.cpp.
#include "gui/GUIScene.h"

#include "core/Config.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/DragDroper.h"
#include "gui/Dragged.h"
#include "gui/GUIElement.h"
#include "gui/MessageManager.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Checkers.h"
#include "render/Effect.h"
#include "render/MeshObject2DRes.h"
#include "render/TextManager.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaStackGuard.h"
#include "script/ScriptObjectScene.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace {

// Target (0, 0, 10), no rotation, distance 10, 50 degrees, 1 to 30000, 4:3.
ST_CAMERA_STATE GuiCameraState() {
  return ST_CAMERA_STATE(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 0, 0), 10.0f, 50.0f, 1.0f,
                         30000.0f, 1.3333333f, false, 0.0f, false);
}

}  // namespace

GUIScene::GUIScene(int flag) : m_bNeedUpdate(flag != 0) {
  SaveCamera(m_SavedCamera);
  ApplyCamera(GuiCameraState());
  SaveCamera(m_GuiCamera);
  ApplyCamera(m_SavedCamera);
}

GUIScene::GUIScene(nScript::TableGet& /*args*/) : m_GuiCamera(GuiCameraState()) {}

GUIScene::~GUIScene() noexcept(false) {
  MakeCurrent();
  // A drag still running when the screen closes is cancelled, so that a script that took the
  // item out of its slot when the drag began puts it back.
  if (auto* drag = dynamic_cast<nGUI::iDragDroper*>(nGUI::s_pDragObject)) drag->Cancel();
  ApplyCamera(m_SavedCamera);
  // The screen's messages go with it; the manager itself stays for the next screen.
  if (CMessageManager* messages = CSingleton<CMessageManager>::m_instance) {
    messages->Clear();
    if (messages->m_pCollector == this) RemoveObject(messages);
  }
  DeleteOwnedObjects();
  delete m_pTextManager;
  m_pTextManager = nullptr;
  s_pCurrent = nullptr;
  g_pScriptObjectScene = nullptr;
  if (nScript::g_pLuaState != nullptr) nScript::CLuaGate::Collect(nScript::g_pLuaState, LUA_GCCOLLECT, 0);
}

void GUIScene::SaveCamera(ST_CAMERA_STATE& state) { CSingleton<CCamera>::Instance()->GetState(state); }

void GUIScene::ApplyCamera(const ST_CAMERA_STATE& state) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetState(state);
  camera->Recalculate(false);
}

void GUIScene::MakeCurrent() {
  s_pCurrent = this;
  g_pScriptObjectScene = this;
}

void GUIScene::StaticInit() {
  SaveCamera(m_SavedCamera);
  ApplyCamera(m_GuiCamera);
  // The on-screen messages that the screen's scripts show live in its collector.
  CMessageManager* messages = CSingleton<CMessageManager>::Instance();
  if (messages->m_pCollector == nullptr) AddObjectNotOwned(messages);
  MakeCurrent();
}

void GUIScene::Request(E_GUI_ENGINE_REQUEST request) { CHostSlot<IGUIHost>::Get().Request(request); }

// With a function and its nArgs arguments pushed: a protected call, so that a script error becomes
// a CGameException naming the screen's function instead of ending the process. A program
// exception under the call (a binding refusing its arguments) becomes its error with its text.
void GUIScene::CallProtected(int nArgs, const char* function) {
  lua_State* L = nScript::g_pLuaState;
  if (CLuaGuard::ProtectedCall(L, nArgs, 0, 0) == 0) return;
  const char* text = lua_tostring(L, -1);
  const std::string error = text != nullptr ? text : "??";
  lua_pop(L, 1);
  THROW_GAME_EXCEPTION("Ошибка при вызове функции - GUIScene." + m_sName + "." + function + "\n" + error);
}

// GUIScene[name].function(table); a missing function is a script error.
void GUIScene::CallTable(const char* function) {
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  m_Table.PushValue();
  nScript::CLuaGate::GetField(L, -1, function);
  if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION("GUIScene." + m_sName + "." + function + " - не Lua-функция.");
  lua_insert(L, -2);
  CallProtected(1, function);
}

void GUIScene::Load(std::string name, const nScript::Table& args, bool capture) {
  lua_State* L = nScript::g_pLuaState;
  if (name.empty()) {
    lua::CLuaStackGuard guard(L);
    nScript::CLuaGate::GetGlobal(L, "testSceneName");
    if (lua_isstring(L, -1)) name = lua_tostring(L, -1);
  }
  m_sName = name;
  m_bCapture = capture;
  m_Args = args;
  StaticInit();

  if (capture) MakeBackBufferPicture();

  delete m_pTextManager;
  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();

  {
    lua::CLuaStackGuard guard(L);
    nScript::CLuaGate::GetGlobal(L, "GUIScene");
    if (!lua_istable(L, -1)) THROW_GAME_EXCEPTION("GUIScene - не таблица.");
    nScript::CLuaGate::GetField(L, -1, name.c_str());
    if (!lua_istable(L, -1)) THROW_GAME_EXCEPTION("GUIScene." + name + " - не таблица.");
    m_Table = nScript::Table(-1);
  }
  m_Table.SetObject("scene", this);

  const std::string background = m_Table.GetString("background", "");
  m_sExitCursor = "Exit" + m_Table.GetString("exitColor", "Blue");
  if (!background.empty()) MakeBackground(background);

  {
    lua::CLuaStackGuard guard(L);
    m_Table.PushValue();
    nScript::CLuaGate::GetField(L, -1, "Load");
    if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION("GUIScene." + name + ".Load - не Lua-функция.");
    m_Table.PushValue();
    int nArgs = 1;
    if (!m_Args.IsEmpty()) {
      m_Args.PushValue();
      if (lua_istable(L, -1))
        ++nArgs;
      else
        lua_pop(L, 1);
    }
    CallProtected(nArgs, "Load");
  }

  if (m_Table.IsFunction("Update")) m_Update = m_Table.GetFunction("Update");

  m_pCursorTexture = new CCursorTexture("Default");
  CSingleton<CCursor>::Instance()->SetTexture(m_pCursorTexture.Get());

  AddObjectNotOwned(m_pTextManager);
  m_bChild = m_Table.GetBool("isChild", false);
  ApplyCamera(m_SavedCamera);
}

void GUIScene::MakeBackBufferPicture() {
  m_pBackBufferTexture = CSingleton<CBackBufferTexture>::Instance();
  if (m_pBackBufferPicture == nullptr) {
    m_pBackBufferPicture = new CMeshObject2DRes;
    AddObject(m_pBackBufferPicture);
  }
  m_pBackBufferPicture->LoadEffect("BackBuffer", true);
  if (m_pBackBufferPicture->GetEffect() != nullptr)
    m_pBackBufferPicture->GetEffect()->SetTexture("tBackBuffer", m_pBackBufferTexture->GetTexture());
  m_pBackBufferPicture->SetSize(g_fScreenWidth, g_fScreenHeight);
}

void GUIScene::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  ApplyCamera(m_GuiCamera);
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  MakeCurrent();
}

void GUIScene::Resume() {
  ApplyCamera(m_GuiCamera);
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  MakeCurrent();
  const CScene* child = m_pCodeChild != nullptr ? m_pCodeChild : m_pChild.Get();
  if (child == nullptr || m_Table.IsEmpty() || !m_Table.IsFunction("Return")) return;
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  m_Table.PushValue();
  nScript::CLuaGate::GetField(L, -1, "Return");
  m_Table.PushValue();
  lua_pushstring(L, child->m_sName.c_str());
  CallProtected(2, "Return");
}

CScene* GUIScene::GetNextScene() {
  ApplyCamera(m_SavedCamera);
  CScene* next = nullptr;
  if (m_sNextScene.empty()) {
    next = m_pPrevScene;
  } else if (m_sNextScene == "WorldLevel") {
    CSingleton<CInput>::Instance()->Reset();
    Request(E_GUI_ENGINE_REQUEST::NewGame);
  } else if (CScene* code = OpenCodeScene(m_sNextScene)) {
    next = code;
  } else {
    m_pCodeChild = nullptr;
    // The reference keeps the child alive while it loads; the previous child goes now.
    CRefPtr<GUIScene> child(new GUIScene(1));
    m_pChild = child;
    const std::string name = m_sNextScene;
    const nScript::Table args = m_NextArgs;
    child->Load(name, args, true);
    next = child.Get();
  }
  CSingleton<CInput>::Instance()->Reset();
  m_sNextScene.clear();
  return next;
}

CScene* GUIScene::OpenCodeScene(const std::string& name) {
  bool owned = false;
  CScene* scene = CHostSlot<IGUIHost>::Get().OpenCodeScene(this, name, &owned);
  if (scene == nullptr) return nullptr;
  // A screen owned by an earlier opening goes now, unless the host handed back the same one.
  if (m_pOwnedCodeChild.get() != scene) m_pOwnedCodeChild.reset(owned ? scene : nullptr);
  m_pCodeChild = scene;
  return scene;
}

void GUIScene::Update(float elapsedMs) {
  CCursor* cursor = CSingleton<CCursor>::Instance();
  cursor->SetState("Default");
  m_bCursorOutside = false;
  if (m_pBackground != nullptr) {
    const D3DXVECTOR2 p = *cursor->GetPosition();
    const D3DXVECTOR2 corner = *m_pBackground->GetPosition();
    const D3DXVECTOR2 size = m_pBackground->m_vSize;
    if (p.x < corner.x || p.y < corner.y || p.x > corner.x + size.x || p.y > corner.y + size.y) {
      cursor->SetState(m_sExitCursor);
      m_bCursorOutside = true;
    }
  }
  CScene::Update(elapsedMs);
  if (!m_bChild || !m_bCursorOutside) return;
  const CSimpleStack<NInput::E_BC_TYPE>& buttons = CSingleton<CInput>::Instance()->m_Buttons;
  for (std::size_t i = 0; i < buttons.GetCount(); ++i)
    if (buttons[i] == NInput::BC_LEFT_DOWN) CallTable("_OnCancel");
}

void GUIScene::OnFrame() {
  if (!m_bChild) return;
  const CSimpleStack<NInput::ST_KEY_TYPE>& keys = CSingleton<CInput>::Instance()->m_Keys;
  for (std::size_t i = 0; i < keys.GetCount(); ++i)
    if (keys[i].isDown != 0 && keys[i].key == 1) CallTable("_OnCancel");
}

void GUIScene::OnFixedTick() {
  if (m_Update.m_nRef == LUA_REFNIL) return;
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  m_Update.PushValue();
  m_Table.PushValue();
  CallProtected(1, "Update");
}

void GUIScene::Render() {
  if (!m_Table.IsEmpty() && m_Table.GetBool("skipRender", false)) return;
  CScene::Render();
}

void GUIScene::OnResetDevice() {
  CScene::OnResetDevice();
  MakeBackBufferPicture();
}

void GUIScene::OpenScene(const std::string& name) {
  m_sNextScene = name;
  m_NextArgs = nScript::Table();
  CSingleton<CInput>::Instance()->Reset();
  Request(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void GUIScene::SaveBackBuffer() {
  CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::Instance();
  // The scene may show the texture itself: draw into the scratch target, then copy.
  texture->BeginCaptureScene();
  Render();
  CCheckers checkers;
  checkers.Render();
  texture->EndCaptureScene();
}

// The background picture at its size (a zero width: the texture's), centred on the screen; the
// scene offset follows it, so that every element placed relative to it is centred too.
void GUIScene::MakeBackground(const std::string& texture) {
  auto* background = new CMeshObject2DRes("Default2DAlpha");
  AddObject(background);
  m_pBackground = background;
  background->LoadTexture(texture, 0);
  background->SetSize(m_Table.GetNumber("bgndWidth", 0.0f), m_Table.GetNumber("bgndHeight", 0.0f));
  const D3DXVECTOR2 size = background->m_vSize;
  m_vOffset = D3DXVECTOR2((g_fScreenWidth - size.x) * 0.5f, (g_fScreenHeight - size.y) * 0.5f);
  background->SetPosition(m_vOffset.x, m_vOffset.y);
  background->UpdateNow();
}
