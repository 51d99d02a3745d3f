/*
 * Turns a Lua unit table into an animated model, a view and a projection, and draws them into a
 * pixel rectangle of the device. Constructors run Init first, since it sets the rectangle size
 * from which SetCameraInfo takes the aspect; SetUnit then loads or keeps the model, sets the
 * camera and rebuilds the shadow. From then on Update advances the frames, ComposeTransform moves
 * the rectangle and Render draws what GetShownModel returns. The own model and the external slot
 * exclude each other: SetUnit and SetShadowTarget each drop the other's source.
 */
#include "gui/Viewport.h"

#include <cmath>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "gui/LuaArgs.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/LoopAnimation.h"
#include "mesh/UnitShadow.h"
#include "platform/CRuntime.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/CameraViewRestore.h"
#include "render/RenderDevice.h"
#include "script/LuaArrayRecords.h"

namespace nGUI {

namespace {

// Cuts toward zero and stops at 0: 99.8 gives 99 and -3 gives 0. Without the test a negative value
// would wrap to a huge unsigned one.
DWORD PixelCount(float value) {
  const int pixels = TruncateToInt(value);
  return pixels > 0 ? static_cast<DWORD>(pixels) : 0u;
}

// The screen corner of the rectangle: the hit origin cut toward zero, never left of or above
// the screen (the device viewport's corner is unsigned).
DWORD Corner(float hitOrigin) { return PixelCount(std::trunc(hitOrigin)); }

}  // namespace

Viewport::Viewport(float x, float y, float w, float h, const nScript::Table& unit, const std::string& cameraKey) {
  Init(x, y, w, h);
  SetUnit(unit, cameraKey, DEFAULT_ANIMATION);
}

Viewport::Viewport(nScript::TableGet& args) {
  Init(RequireNumber(args, 1), RequireNumber(args, 2), RequireNumber(args, 3), RequireNumber(args, 4));
  const nScript::Table unit = HasArg(args, 5) ? args.GetTable(5) : nScript::Table();
  SetUnit(unit, StringArg(args, 6, ""), DEFAULT_ANIMATION);
}

Viewport::~Viewport() noexcept(false) = default;

void Viewport::Init(float x, float y, float w, float h) {
  m_FullViewport = D3DVIEWPORT9{0, 0, PixelCount(static_cast<float>(g_nScreenWidth)),
                                PixelCount(static_cast<float>(g_nScreenHeight)), 0.0f, 1.0f};
  m_Viewport = D3DVIEWPORT9{0, 0, PixelCount(w), PixelCount(h), 0.0f, 1.0f};
  D3DXMatrixIdentity(&m_View);
  D3DXMatrixIdentity(&m_Projection);
  SetPosition(x, y);
  SetSize(w, h);
  UpdateNow();
}

// Built with an empty unit so that no second model is loaded; the shared pointers are then copied
// over. The model lives until its last sharer lets go.
Viewport* Viewport::Clone() const {
  auto* clone = new Viewport(m_vPosition.x, m_vPosition.y, m_vSize.x, m_vSize.y, nScript::Table(), std::string());
  clone->m_pModel = m_pModel;
  clone->m_sModelName = m_sModelName;
  clone->m_ppExternalModel = m_ppExternalModel;
  clone->m_pShadow = m_pShadow;
  clone->m_Viewport = m_Viewport;
  clone->m_FullViewport = m_FullViewport;
  clone->m_View = m_View;
  clone->m_Projection = m_Projection;
  clone->UpdateNow();
  return clone;
}

// Drops only this viewport's share, so a clone keeps its picture. The external slot is left for
// the caller to set.
void Viewport::ClearModel() {
  m_pShadow.reset();
  m_pModel.reset();
  m_sModelName.clear();
}

void Viewport::SetUnit(const nScript::Table& unit, const std::string& cameraKey, const std::string& defaultAnimation) {
  if (unit.IsEmpty()) {
    ClearModel();
    m_ppExternalModel = nullptr;
    return;
  }
  // The table checks come before the model is touched, so a unit that fails them leaves the old
  // picture in place.
  if (unit.GetType("Animation") != LUA_TTABLE) THROW_GAME_EXCEPTION("Viewport: the unit table has no Animation table");
  const nScript::Table animations = unit.GetTable("Animation");
  // A unit with both WaitWorld and Talk tables plays WaitWorld[1]; the default serves only when
  // WaitWorld is not a table.
  const std::string listName = animations.GetType("WaitWorld") == LUA_TTABLE ? "WaitWorld" : defaultAnimation;
  if (animations.GetType(listName.c_str()) != LUA_TTABLE || animations.GetTable(listName.c_str()).GetType(1) != LUA_TTABLE)
    THROW_GAME_EXCEPTION("Viewport: the unit's Animation has neither a WaitWorld nor a " + defaultAnimation + " entry");
  ST_NAME_INT4 entry;
  entry.Read(animations.GetTable(listName.c_str()).GetTable(1));

  const std::string cameraName = cameraKey.empty() ? std::string("ConversationCamera") : cameraKey;
  if (unit.GetType(cameraName.c_str()) != LUA_TTABLE)
    THROW_GAME_EXCEPTION("Viewport: the unit table has no camera table " + cameraName);

  // A unit with the same model name keeps the running animation and its current frame.
  if (!m_pModel || m_sModelName != entry.m_sName) {
    ClearModel();
    std::unique_ptr<CBaseMeshObject3D> mesh(CreateMeshObject(entry.m_sName, MODEL_EFFECT, MODEL_LOAD_FLAGS));
    auto model = std::make_shared<CLoopAnimation>(entry, mesh.get(), true);
    // The animation now holds the mesh; without this release the mesh would be deleted at the end
    // of the block.
    mesh.release();
    // Units standing side by side do not move in step: each starts at a random frame.
    if (entry.m_nValues[2] > 0) {
      // A value of 40 gives a start of 0 to 39, and the test above keeps the divisor from being
      // zero. Animation and mesh get the same frame so that they agree.
      const int frame = CrtRand() % entry.m_nValues[2];
      model->m_nCurrentFrame = frame;
      model->GetMesh()->m_nCurrentFrame = frame;
    }
    m_pModel = std::move(model);
    m_sModelName = entry.m_sName;
  }
  SetCameraInfo(unit.GetTable(cameraName.c_str()));
  // Rebuilt even when the model is kept. Resetting first lets this viewport's share of the old
  // shadow go before the new one is made.
  m_pShadow.reset();
  m_pShadow = std::make_shared<CUnitShadow>(m_pModel->GetMesh(), m_pModel.get(), true, SHADOW_EFFECT);
  m_ppExternalModel = nullptr;
}

// Replaces view and projection together. A 200 by 100 rectangle gives the aspect 2, and a fov of
// 60 becomes about 1.047 radians.
void Viewport::SetCameraInfo(const nScript::Table& camera) {
  if (camera.IsEmpty()) THROW_GAME_EXCEPTION("Viewport: SetCameraInfo needs a camera table");
  const D3DXVECTOR3 rotation(camera.GetNumber("ax"), camera.GetNumber("ay"), camera.GetNumber("az"));
  const D3DXVECTOR3 target(camera.GetNumber("cx"), camera.GetNumber("cy"), camera.GetNumber("cz"));
  CCamera::MakeOrbitView(m_View, target, rotation, camera.GetNumber("dist"));
  // A rectangle without height draws nothing; its projection only has to stay finite.
  const float aspect = m_Viewport.Height != 0
                           ? static_cast<float>(m_Viewport.Width) / static_cast<float>(m_Viewport.Height)
                           : 1.0f;
  D3DXMatrixPerspectiveFovLH(&m_Projection, camera.GetNumber("fov") * DEGREES_TO_RADIANS, aspect, NEAR_PLANE,
                             FAR_PLANE);
}

// A null slot leaves neither model nor shadow, so nothing is drawn.
void Viewport::SetShadowTarget(CSimpleAnimation** slot) {
  ClearModel();
  m_ppExternalModel = slot;
  if (slot != nullptr) m_pShadow = std::make_shared<CUnitShadow>(slot, nullptr, true, SHADOW_EFFECT);
}

// Null also comes back when the external slot exists but currently holds no model; Render then
// stops before it touches the device.
CSimpleAnimation* Viewport::GetShownModel() const {
  if (m_pModel) return m_pModel.get();
  return m_ppExternalModel != nullptr ? *m_ppExternalModel : nullptr;
}

// A hidden viewport advances nothing, so an icon's hidden picture does not step the model it
// shares with the dragged clone a second time. A model in the external slot is not advanced here;
// that is left to its holder.
void Viewport::Update(float elapsedMs) {
  iGUIElement::Update(elapsedMs);
  if (!IsVisible() || m_bDeletePending) return;
  if (m_pModel) m_pModel->Update(elapsedMs);
  if (m_pShadow) m_pShadow->Update(elapsedMs);
}

void Viewport::OnLostDevice() {
  iGUIElement::OnLostDevice();
  if (m_pShadow) m_pShadow->OnLostDevice();
}

void Viewport::OnResetDevice() {
  iGUIElement::OnResetDevice();
  if (m_pShadow) m_pShadow->OnResetDevice();
}

// Only the corner follows the element; width and height stay as they are. A hit origin of (-5.5,
// 20.9) gives the corner (0, 20).
void Viewport::ComposeTransform() {
  iGUIElement::ComposeTransform();
  m_Viewport.X = Corner(GetHitOrigin().x);
  m_Viewport.Y = Corner(GetHitOrigin().y);
}

void Viewport::Render() {
  if (!IsVisible()) return;
  CSimpleAnimation* model = GetShownModel();
  if (model == nullptr) return;
  iGUIElement::Render();
  // Being a local object, it is destroyed on the early return below as well as after the draw.
  CCameraViewRestore restore(s_pCamera, m_FullViewport);
  // A rectangle the device refuses (empty, or reaching past the screen) draws nothing,
  // rather than drawing the unit over the whole screen.
  if (g_pD3DDevice->SetViewport(&m_Viewport) != D3D_OK) return;
  DrawModel(model);
}

void Viewport::DrawModel(CSimpleAnimation* model) {
  // Clear is limited to the current device viewport, so SetViewport must come first. Without it,
  // depth left by earlier drawing could hide the unit.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  s_pCamera->SetViewMatrix(m_View);
  s_pCamera->SetProjectionMatrix(m_Projection);
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  model->DrawMeshPasses(0);
}

// A call without a unit passes an empty table, which clears the picture.
int Viewport::LuaSetUnit(nScript::TableGet& args) {
  const nScript::Table unit = HasArg(args, 1) ? args.GetTable(1) : nScript::Table();
  SetUnit(unit, StringArg(args, 2, ""), DEFAULT_ANIMATION);
  return 0;
}

int Viewport::LuaSetCameraInfo(nScript::TableGet& args) {
  if (!IsArgOf(args, 1, LUA_TTABLE)) THROW_GAME_EXCEPTION("Viewport:SetCameraInfo: argument 1 must be a table");
  SetCameraInfo(args.GetTable(1));
  return 0;
}

const ST_LUA_METHOD<Viewport>* Viewport::LuaMethods() {
  // Static because the returned pointer must outlive the call.
  static const ST_LUA_METHOD<Viewport> methods[] = {{"SetUnit", &Viewport::LuaSetUnit},
                                                    {"SetCameraInfo", &Viewport::LuaSetCameraInfo},
                                                    {nullptr, nullptr}};
  return methods;
}

void RegisterViewportClass() { CLuaClass<Viewport>::Register("Viewport"); }

}  // namespace nGUI
