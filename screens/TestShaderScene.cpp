#include "screens/TestShaderScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "mesh/BaseMeshObject3D.h"
#include "render/3DLine.h"
#include "render/FPSCounter.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "script/LuaGate.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace {

constexpr std::uint8_t KEY_1 = 2;
constexpr std::uint8_t KEY_0 = 11;
constexpr std::uint8_t KEY_SPACE = 57;
constexpr std::uint8_t KEY_UP = 200;
constexpr std::uint8_t KEY_PAGE_UP = 201;
constexpr std::uint8_t KEY_LEFT = 203;
constexpr std::uint8_t KEY_RIGHT = 205;
constexpr std::uint8_t KEY_DOWN = 208;
constexpr std::uint8_t KEY_PAGE_DOWN = 209;

const CCallbackTable<CTestShaderScene> s_Callbacks{&CTestShaderScene::OnNothing};

std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A script value as an index into 0 .. count - 1: truncated, and brought into the range (a
// value that is not a number, NaN included, gives 0).
int ClampIndex(float value, int count) {
  if (!(value >= 0.0f) || count <= 0) return 0;
  if (value >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(value);
}

}  // namespace

CTestShaderScene::CTestShaderScene() : CCodeScene(SCENE_NAME) {}

CTestShaderScene::~CTestShaderScene() noexcept(false) {
  m_pInfoString.reset();
  // The script references are this scene's own: each goes once, with its handle.
  m_CalcPos = nScript::Function();
  m_Globals = nScript::Table();
  DeleteOwnedObjects();
  m_Copies.clear();
}

// This scene's table knows the same letters in upper case only.
std::uint8_t CTestShaderScene::KeyCodeOfLetter(char letter) {
  return letter >= 'A' && letter <= 'Z' ? CViewerCameraControl::KeyCodeOfLowerLetter(static_cast<char>(letter - 'A' + 'a'))
                                        : 0;
}

int CTestShaderScene::FindCallback(void (CTestShaderScene::*handler)(const std::string&)) {
  return s_Callbacks.Find(handler);
}

void CTestShaderScene::OnNothing(const std::string& /*control*/) {}

void CTestShaderScene::OnCallBack(const std::string& control, int value) { s_Callbacks.Call(*this, value, control); }

void CTestShaderScene::RunScript() {
  lua_State* L = nScript::VM::Instance()->GetState();
  lua_pushcfunction(L, luaopen_math);
  lua_pushstring(L, LUA_MATHLIBNAME);
  nScript::CLuaGate::Call(L, 1, 0);
  nScript::VM::Instance()->DoFile(SCRIPT_NAME);
  m_Globals = nScript::Table(LUA_GLOBALSINDEX);
  if (m_Globals.GetType("CalcPos") != LUA_TFUNCTION)
    THROW_GAME_EXCEPTION(std::string(SCRIPT_NAME) + ": CalcPos is not a function");
  m_CalcPos = nScript::Function("CalcPos");
}

D3DXVECTOR3 CTestShaderScene::CalcPos(float elapsedMs) {
  if (m_CalcPos.m_nRef <= 0) THROW_GAME_EXCEPTION(std::string(SCRIPT_NAME) + ": CalcPos is not a function");
  nScript::TableGive args;
  args << elapsedMs;
  m_CalcPos.CallUnboundWith(args, 0);
  return ReadPosition();
}

D3DXVECTOR3 CTestShaderScene::ReadPosition() const {
  for (const char* name : {"x", "y", "z"}) {
    if (m_Globals.GetType(name) != LUA_TNUMBER)
      THROW_GAME_EXCEPTION(std::string(SCRIPT_NAME) + ": the position x, y, z is not three numbers (" + name +
                           " is " + lua_typename(nScript::g_pLuaState, m_Globals.GetType(name)) + ")");
  }
  return D3DXVECTOR3(m_Globals.GetNumber("x"), m_Globals.GetNumber("y"), m_Globals.GetNumber("z"));
}

void CTestShaderScene::SetUpCopy(CViewerMesh& mesh) {
  mesh.Load(MODEL_NAME, MODEL_EFFECT, MODEL_LOAD_FLAGS);
  CBaseMeshObject3D* model = mesh.GetModel();
  // The start frame is where the copy stands, not a step of its track.
  mesh.SetFrame(ClampIndex(m_fStartFrame, model->m_nFrameCount));
  model->m_bAnimate = false;
  AddObjectNotOwned(&mesh);
  model->m_nCurrentLod = ClampIndex(m_fLod, model->m_nLodCount);
}

void CTestShaderScene::PlaceModel(CViewerMesh& mesh, const D3DXVECTOR3& position) {
  if (CBaseMeshObject3D* model = mesh.GetModel()) model->SetPosition(position);
}

void CTestShaderScene::Build() {
  RunScript();
  m_fStartFrame = m_Globals.GetNumber("begFrame");
  m_fLod = m_Globals.GetNumber("curLOD");
  // The number of copies is checked before anything is made for it.
  if (m_Globals.GetType("countMesh") != LUA_TNUMBER)
    THROW_GAME_EXCEPTION(std::string(SCRIPT_NAME) + ": countMesh is not a number");
  const float count = m_Globals.GetNumber("countMesh");
  if (!(count >= 1.0f && count < static_cast<float>(MAX_MESH_COUNT + 1))) {
    THROW_GAME_EXCEPTION(std::string(SCRIPT_NAME) + ": countMesh = " + Number(count) + " is outside 1.." +
                         std::to_string(MAX_MESH_COUNT));
  }
  m_nMeshCount = static_cast<int>(count);

  SetUpCopy(m_ViewedMesh);
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  m_nStartFrame = model->m_nCurrentFrame;
  m_nLod = model->m_nCurrentLod;
  PlaceModel(m_ViewedMesh, ReadPosition());

  m_Copies.reserve(static_cast<std::size_t>(m_nMeshCount - 1));
  for (int i = 1; i < m_nMeshCount; ++i) {
    m_Copies.push_back(std::make_unique<CViewerMesh>());
    CViewerMesh& copy = *m_Copies.back();
    SetUpCopy(copy);
    PlaceModel(copy, CalcPos(m_fElapsed));
  }

  AddObject(new C3DLine(0, 0, 0, 1, 0, 0, 0xFFFF0000u));
  AddObject(new C3DLine(0, 0, 0, 0, 1, 0, 0xFF00FF00u));
  AddObject(new C3DLine(0, 0, 0, 0, 0, 1, 0xFF0000FFu));

  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();
  m_pInfoString = std::make_unique<CRenderString>(5.0f, 55.0f, 16.0f, "", "fCenturyGothic", '<', 1,
                                                  "colorWhiteBlue.tga", 1.0f, false, false);
  m_pFrameCounter = AddFrameCounter(5.0f, 18.0f, "colorWhiteBlue.tga");
  AddObject(m_pTextManager);

  m_pInput = CSingleton<CInput>::Instance();
  m_pConfig = CSingleton<CConfig>::Instance();
  m_Control.SetUpCursor();
  ST_VIEWER_KEYS keys;
  keys.m_nForward = KeyCodeOfLetter('W');
  keys.m_nBack = KeyCodeOfLetter('S');
  keys.m_nLeft = KeyCodeOfLetter('A');
  keys.m_nRight = KeyCodeOfLetter('D');
  keys.m_nUp = KeyCodeOfLetter('Q');
  keys.m_nDown = KeyCodeOfLetter('Z');
  keys.m_nToggle = KeyCodeOfLetter('T');
  m_Control.SetUpKeys(keys, model->GetBoxCorners());
  m_bAnimate = true;
  m_Control.SetUpCamera(model->GetBoxCorners());
}

void CTestShaderScene::OnFrame() {
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  if (model == nullptr) return;  // not built
  char text[96];
  std::snprintf(text, sizeof text, "Frames = %u(%u)\nFaces = %u", static_cast<unsigned>(model->m_nCurrentFrame),
                static_cast<unsigned>(model->m_nFrameCount), static_cast<unsigned>(model->GetTriangleCount()));
  if (m_pInfoString->GetText() != text) m_pInfoString->SetText(text);
  HandleMouse();
  HandleKeys();
  PlaceModel(m_ViewedMesh, CalcPos(m_fElapsed));
}

void CTestShaderScene::HandleMouse() { m_Control.HandleMouse(); }

void CTestShaderScene::HandleKeys() {
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  if (model == nullptr) return;
  const ST_VIEWER_KEYS& keys = m_Control.GetKeys();
  for (const NInput::ST_KEY_TYPE& event : m_pInput->m_Keys) {
    if (!event.isDown || event.key == keys.m_nToggle) continue;
    if (event.key >= KEY_1 && event.key <= KEY_0) {
      // Levels 0 to 9, kept within the model's levels.
      model->m_nCurrentLod = std::clamp(event.key - 2, 0, std::max(model->m_nLodCount - 1, 0));
    } else if (event.key == KEY_SPACE) {
      m_bAnimate = !m_bAnimate;
      model->m_bAnimate = m_bAnimate;
    } else if (event.key == KEY_LEFT) {
      m_ViewedMesh.StepFrame(-1);
    } else if (event.key == KEY_RIGHT) {
      m_ViewedMesh.StepFrame(1);
    }
  }
  if (m_Control.IsHeld(KEY_PAGE_UP)) {
    model->m_vRotation.y += 1.0f;
    model->m_bRotationDirty = true;
  }
  if (m_Control.IsHeld(KEY_PAGE_DOWN)) {
    model->m_vRotation.y -= 1.0f;
    model->m_bRotationDirty = true;
  }
  if (m_Control.IsHeld(KEY_UP)) m_ViewedMesh.StepFrame(1);
  if (m_Control.IsHeld(KEY_DOWN)) m_ViewedMesh.StepFrame(-1);
  if (m_Control.IsExitHeld()) {
    LeaveToMainMenuWithCredits();
    return;
  }
  m_Control.HandleMovementKeys(m_fElapsed);
}
