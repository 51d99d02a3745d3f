/*
 * Sets up a script-described screen that has a 3D camera and a clear colour of its own. Load runs
 * the base load first, then reads both settings from the screen's table and keeps a snapshot of
 * the finished camera. Activate puts that snapshot back into the shared camera, which other scenes
 * may have moved in the meantime.
 */
#include "screens/ChooseHeroScene.h"

#include <lua.hpp>

#include "core/HostSlot.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "render/Camera.h"
#include "screens/ScreensHost.h"
#include "script/VM.h"

namespace {

constexpr float kFov = 45.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 30000.0f;
constexpr float kAspect = 1.3333333f;

// The sub-table of the screen's table; an empty table when it is missing.
nScript::Table SubTable(const nScript::Table& table, const char* key) {
  // The type is checked before the table is fetched, so callers can read numbers from the result
  // without testing it and get their defaults.
  if (!table.IsEmpty() && table.GetType(key) == LUA_TTABLE) return table.GetTable(key);
  return nScript::Table(nScript::Table::ECreate::New);
}

// The mask wraps and does not clamp: 256 gives 0, and -1 gives 255.
unsigned LowByte(float value) { return static_cast<unsigned>(TruncateToInt(value)) & 0xFFu; }

}  // namespace

ChooseHeroScene::ChooseHeroScene() : GUIScene(1) {}

ChooseHeroScene::~ChooseHeroScene() noexcept(false) = default;

D3DCOLOR ChooseHeroScene::MakeClearColor(const nScript::Table& rgb) {
  return D3DCOLOR_ARGB(255, LowByte(rgb.GetNumber(1, 0.0f)), LowByte(rgb.GetNumber(2, 0.0f)),
                       LowByte(rgb.GetNumber(3, 0.0f)));
}

void ChooseHeroScene::Load(std::string name, const nScript::Table& /*args*/, bool /*capture*/) {
  // Must come first: m_Table is read right below for the colour and the camera.
  GUIScene::Load(std::move(name), nScript::Table(), false);

  m_dwClearColor = MakeClearColor(SubTable(m_Table, "clearColor"));
  CHostSlot<IScreensHost>::Get().SetClearColor(m_dwClearColor);

  const nScript::Table info = SubTable(m_Table, "cameraInfo");
  m_pCamera = CSingleton<CCamera>::Instance();
  m_pCamera->SetOrbit(D3DXVECTOR3(info.GetNumber("cx", 0.0f), info.GetNumber("cy", 0.0f), info.GetNumber("cz", 0.0f)),
                      D3DXVECTOR3(info.GetNumber("ax", 0.0f), info.GetNumber("ay", 0.0f), info.GetNumber("az", 0.0f)),
                      info.GetNumber("dist", 0.0f));
  m_pCamera->m_fFov = kFov;
  m_pCamera->m_fZNear = kNear;
  m_pCamera->m_fZFar = kFar;
  m_pCamera->m_fAspect = kAspect;
  // The projection fields above are written directly, so the change is flagged by hand before
  // Recalculate.
  m_pCamera->m_bProjectionChanged = true;
  m_pCamera->m_bOnGround = false;
  m_pCamera->m_fHeight = 0.0f;
  m_pCamera->Recalculate(true);

  // Taken after Recalculate, so the snapshot holds the finished orbit. The GUI camera starts from
  // the same state.
  m_pCamera->GetState(m_CameraState);
  m_GuiCamera = m_CameraState;
}

void ChooseHeroScene::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  // The camera pointer is null until Load has run; there is no snapshot to apply before that.
  if (m_pCamera == nullptr) return;
  m_pCamera->SetState(m_CameraState);
  m_pCamera->Recalculate(true);
}

void ChooseHeroScene::Update(float elapsedMs) {
  // Set again on every update, before the base update runs.
  CSingleton<CCursor>::Instance()->SetState("Default");
  GUIScene::Update(elapsedMs);
}

int ChooseHeroScene::OnCancel(nScript::TableGet& /*args*/) {
  CSingleton<CInput>::Instance()->Reset();
  CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::NextScene);
  return 0;
}
