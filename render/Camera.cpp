/*
 * Turns an orbit of target, rotation and distance into matrices, puts these on the device, and
 * writes and reads the camera's saved form. Writers change plain fields and raise a change flag;
 * Recalculate works the flags off in the order orbit, look-at, projection, frustum, because later
 * steps use what earlier ones leave. A rebuilt matrix also sets the mode to CM_NONE, so the next
 * Apply call sends matrices again. Check throws on bad saved fields, while Load replaces them with
 * current values and ends in SetState, so a loaded camera goes through the same flags.
 */
#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/Config.h"
#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "core/HostSlot.h"
#include "platform/VirtualKeys.h"
#include "render/CameraCollider.h"
#include "render/EditorMode.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "render/RenderHost.h"
#include "render/iHeightMap.h"
#include "render/VirtualScreen.h"
#include "script/Table.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;

nScript::Table NewVector(const D3DXVECTOR3& v) {
  nScript::Table t(nScript::Table::ECreate::New);
  t.SetNumber("x", v.x);
  t.SetNumber("y", v.y);
  t.SetNumber("z", v.z);
  return t;
}

// The table at the key; a missing value, or one that is no table, reads as an empty table,
// whose fields then read as missing ones.
nScript::Table TableOrEmpty(const nScript::Table& parent, const char* key) {
  if (parent.GetType(key) == LUA_TTABLE) return parent.GetTable(key);
  return nScript::Table(nScript::Table::ECreate::New);
}

// A saved number: the stored one when it is a finite number, otherwise the fallback.
float ReadNumber(const nScript::Table& t, const char* key, float fallback) {
  if (t.GetType(key) != LUA_TNUMBER) return fallback;
  const float value = t.GetNumber(key);
  return std::isfinite(value) ? value : fallback;
}

// A saved switch: only a real boolean counts, so a stored 0 or 1 gives the fallback.
bool ReadSwitch(const nScript::Table& t, const char* key, bool fallback) {
  return t.GetType(key) == LUA_TBOOLEAN ? t.GetBool(key) : fallback;
}

// The fallback works axis by axis: a stored {x = 5} with the fallback (1, 2, 3) gives (5, 2, 3),
// and no table at all gives the whole fallback.
D3DXVECTOR3 ReadVector(const nScript::Table& parent, const char* key, const D3DXVECTOR3& fallback) {
  const nScript::Table t = TableOrEmpty(parent, key);
  return D3DXVECTOR3(ReadNumber(t, "x", fallback.x), ReadNumber(t, "y", fallback.y), ReadNumber(t, "z", fallback.z));
}

// Callers carry on without a return after this call, so it must throw on every path.
[[noreturn]] void RefuseSaved(const std::string& field, const char* what) {
  THROW_GAME_EXCEPTION("CCamera::Load: Camera." + field + " " + what);
}

// A saved number that is there must be a finite number.
void CheckSavedNumber(const nScript::Table& t, const char* key, const std::string& field) {
  const int type = t.GetType(key);
  if (type == LUA_TNIL) return;
  if (type != LUA_TNUMBER) RefuseSaved(field, "is not a number");
  if (!std::isfinite(t.GetNumber(key))) RefuseSaved(field, "is not a finite number");
}

// The loaded pitch stays off the vertical, where the view's up direction is lost.
constexpr float LOADED_PITCH_LIMIT = 89.0f;

}  // namespace

CCamera::CCamera() {
  D3DXMatrixIdentity(&m_mView);
  D3DXMatrixIdentity(&m_mProjection);
  D3DXMatrixIdentity(&m_m2DView);
  // Bottom is the screen height and top is 0, so y grows downwards: (0, 0) lands in the upper left
  // corner and (400, 300) in the centre.
  D3DXMatrixOrthoOffCenterLH(&m_m2DProjection, 0.0f, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT, 0.0f, -1.0f, 1.0f);
  D3DXMatrixIdentity(&m_mResView);
  D3DXMatrixIdentity(&m_mResProjection);
  m_pFrustum = CSingleton<CFrustum>::Instance();
  m_pFrustum->Build(m_mView * m_mProjection);
  // A negative size becomes 0 first, since as an unsigned DWORD it would turn into a huge one.
  m_Viewport = D3DVIEWPORT9{0, 0, static_cast<DWORD>(g_nScreenWidth > 0 ? g_nScreenWidth : 0),
                            static_cast<DWORD>(g_nScreenHeight > 0 ? g_nScreenHeight : 0), 0.0f, 1.0f};
}

CCamera::~CCamera() noexcept(false) {
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance;
  // The collider dies with the camera, so a manager still holding it must let go first. A manager
  // that holds another camera keeps it.
  if (manager != nullptr && m_pCollider != nullptr && manager->GetCamera() == m_pCollider.get())
    manager->SetCamera(nullptr);
  KillSingleton<CFrustum>();
  m_pFrustum = nullptr;
}

void CCamera::AddCollider() {
  if (IsWorldEditorEnabled()) return;
  // Made once and kept, so calling this again hands over the same collider.
  if (m_pCollider == nullptr) m_pCollider = std::make_unique<CCameraCollider>(this);
  NCollisionDetection::CollisionManager::Instance()->SetCamera(m_pCollider.get());
  new NCollisionDetection::CollideObject(1);  // becomes the manager's camera object
}

float CCamera::TerrainHeight(float x, float z) const {
  return iHeightMap::GetTerrainHeight(x, z);
}

// A yaw of 0 looks along +z and 90 along -x. The result has length 1, so multiplying it by a
// distance gives exactly that distance. Pitch -30 with yaw 0 gives about (0, -0.5, 0.866).
D3DXVECTOR3 CCamera::Direction(float pitchDegrees, float yawDegrees) {
  const float pitch = pitchDegrees * DEGREES_TO_RADIANS;
  const float yaw = yawDegrees * DEGREES_TO_RADIANS;
  return D3DXVECTOR3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

// Places the eye behind the target along the view direction, then corrects it for the ground. The
// face step and the view matrix come after that because they need the corrected eye.
void CCamera::RebuildOrbit() {
  // A pitch of almost exactly 0 is computed as 0.01 degrees; the stored value stays.
  float pitch = m_vRotation.x;
  if (pitch > -0.01f && pitch < 0.01f) pitch = 0.01f;
  const D3DXVECTOR3 d = Direction(pitch, m_vRotation.y);

  D3DXVECTOR3 target = m_vTgPosition;
  if (m_bNeedTgHeight) target.y += TerrainHeight(target.x, target.z);
  // With pitch -30, yaw 0 and distance 10 the eye stands 5 above the target and about 8.66 behind
  // it on z. A distance of 0 puts the eye on the target itself.
  m_vPosition = target - d * m_fDistance;

  // Two floors hold the eye up: m_fHeight above the ground below it, and m_fHeight above zero even
  // where the ground is lower. With height 3, ground 10 lifts an eye at 11 to 13, and ground -5
  // still gives at least 3.
  if (m_bOnGround) {
    const float ground = TerrainHeight(m_vPosition.x, m_vPosition.z);
    if (ground + m_fHeight > m_vPosition.y) m_vPosition.y = ground + m_fHeight;
    if (m_fHeight > m_vPosition.y) m_vPosition.y = m_fHeight;
  }
  if (m_bFaceTracking) CHostSlot<IRenderHost>::Get().LocateFace(m_vPosition);

  // Taken from the eye rather than the target: an eye lifted by the floor keeps its pitch and yaw,
  // so the view slides up instead of tilting. It also keeps the two points apart at distance 0,
  // where a look-at matrix would have no direction.
  m_vLookAt = m_vPosition + d;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMatrixLookAtLH(&m_mView, &m_vPosition, &m_vLookAt, &up);
  m_bOrbitChanged = false;
  m_bMatricesChanged = true;
  m_eMode = CM_NONE;
}

// A call with no flag set costs no matrix work. m_bMatricesChanged is cleared even when the
// frustum is not built, so a frustum skipped here waits for the next matrix change.
void CCamera::Recalculate(bool updateFrustum) {
  if (m_bOrbitChanged) RebuildOrbit();
  // Turns the eye straight at the target without moving it. When both flags are set, this view
  // replaces the orbit's, but from the eye the orbit rebuild has just placed.
  if (m_bLookAtChanged) {
    D3DXVECTOR3 target = m_vTgPosition;
    if (m_bNeedTgHeight) target.y += TerrainHeight(target.x, target.z);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&m_mView, &m_vPosition, &target, &up);
    m_bLookAtChanged = false;
    m_bMatricesChanged = true;
    m_eMode = CM_NONE;
  }
  // Writing m_fFov or another lens field alone leaves the old projection in place; this flag has
  // to be raised with it.
  if (m_bProjectionChanged) {
    D3DXMatrixPerspectiveFovLH(&m_mProjection, m_fFov * DEGREES_TO_RADIANS, m_fAspect, m_fZNear, m_fZFar);
    m_bProjectionChanged = false;
    m_bMatricesChanged = true;
    m_eMode = CM_NONE;
  }
  if (m_bMatricesChanged) {
    // While the game is paused the frustum keeps the planes it was last built with.
    if (updateFrustum && CSingleton<CGlobalTimer>::Instance()->m_bRunning) m_pFrustum->Build(m_mView * m_mProjection);
    m_bMatricesChanged = false;
  }
}

// The base step comes first, so orbit changes it makes reach the matrices in the same frame. The
// collision manager comes last, so that the collider gives it the eye Recalculate has just placed.
void CCamera::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  Recalculate(true);
  if (NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::m_instance)
    manager->ResolveCamera();
}

void CCamera::SetDeviceTransforms(const D3DXMATRIX& view, const D3DXMATRIX& projection) {
  if (g_pD3DDevice == nullptr) return;
  g_pD3DDevice->SetTransform(D3DTS_VIEW, &view);
  g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

void CCamera::Apply3D() {
  // Returning here skips the key test too, so pressing or releasing keypad 0 shows once the mode
  // has changed, for example after 2D drawing.
  if (m_eMode == CM_3D) return;
  if (GetKeyState(VK_NUMPAD0) < 0) {
    D3DXMATRIX view, projection;
    // This view looks straight down, where the usual up (0, 1, 0) would be parallel to it and give
    // no usable matrix; +z serves as up instead.
    const D3DXVECTOR3 eye(0, 550, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixOrthoLH(&projection, 15000.0f, 15000.0f, 1.0f, 10000.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    SetDeviceTransforms(view, projection);
  } else {
    SetDeviceTransforms(m_mView, m_mProjection);
  }
  m_eMode = CM_3D;
}

void CCamera::Apply2D() {
  if (m_eMode == CM_2D) return;
  SetDeviceTransforms(m_m2DView, m_m2DProjection);
  m_eMode = CM_2D;
}

void CCamera::Apply2DRes() {
  if (m_eMode == CM_2D_RES) return;
  SetDeviceTransforms(m_mResView, m_mResProjection);
  m_eMode = CM_2D_RES;
}

void CCamera::SetScreenOrtho(float width, float height) {
  D3DXMatrixOrthoOffCenterLH(&m_mResProjection, 0.0f, width, height, 0.0f, -1.0f, 1.0f);
}

// The given matrix lasts until an orbit or look-at change rebuilds the view, so neither flag
// should be pending. The frustum follows at the next Recalculate.
void CCamera::SetViewMatrix(const D3DXMATRIX& view) {
  m_mView = view;
  m_bMatricesChanged = true;
  m_eMode = CM_NONE;
}

void CCamera::SetProjectionMatrix(const D3DXMATRIX& projection) {
  m_mProjection = projection;
  m_bMatricesChanged = true;
  m_eMode = CM_NONE;
}

void CCamera::GetState(ST_CAMERA_STATE& out) const {
  out = ST_CAMERA_STATE(m_vPosition, m_vTgPosition, m_vRotation, m_fDistance, m_fFov, m_fZNear, m_fZFar, m_fAspect,
                        m_bOnGround, m_fHeight, m_bNeedTgHeight);
}

// The eye set here is provisional: the orbit flag makes the next Recalculate compute m_vPosition
// again from target, rotation and distance.
void CCamera::SetState(const ST_CAMERA_STATE& s) {
  m_vPosition = s.m_vPosition;
  m_vTgPosition = s.m_vTgPosition;
  m_vRotation = s.m_vRotation;
  m_fDistance = s.m_fDistance;
  m_fFov = s.m_fFov;
  m_fZNear = s.m_fZNear;
  m_fZFar = s.m_fZFar;
  m_fAspect = s.m_fAspect;
  m_bOnGround = s.m_bOnGround;
  m_fHeight = s.m_fHeight;
  m_bNeedTgHeight = s.m_bNeedTgHeight;
  m_bOrbitChanged = true;
  m_bProjectionChanged = true;
}

void CCamera::Save(nScript::Table& parent) {
  ST_CAMERA_STATE s;
  if (m_HeldMapView.has_value())
    s = *m_HeldMapView;
  else
    GetState(s);
  nScript::Table camera(nScript::Table::ECreate::New);
  camera.SetTable("position", NewVector(s.m_vPosition));
  camera.SetTable("tgPosition", NewVector(s.m_vTgPosition));
  camera.SetTable("rotation", NewVector(s.m_vRotation));
  camera.SetNumber("distance", s.m_fDistance);
  camera.SetNumber("fov", s.m_fFov);
  camera.SetNumber("zNear", s.m_fZNear);
  camera.SetNumber("zFar", s.m_fZFar);
  camera.SetNumber("aspect", s.m_fAspect);
  camera.SetBool("onGround", s.m_bOnGround);
  camera.SetNumber("height", s.m_fHeight);
  camera.SetBool("needTgHeight", s.m_bNeedTgHeight);
  parent.SetTable("Camera", camera);
}

void CCamera::Load(nScript::Table& parent) {
  const nScript::Table camera = TableOrEmpty(parent, "Camera");
  // The current state is taken first because the fields fall back to it one by one.
  ST_CAMERA_STATE now;
  GetState(now);
  ST_CAMERA_STATE s(ReadVector(camera, "position", now.m_vPosition), ReadVector(camera, "tgPosition", now.m_vTgPosition),
                    ReadVector(camera, "rotation", now.m_vRotation), ReadNumber(camera, "distance", now.m_fDistance),
                    ReadNumber(camera, "fov", now.m_fFov), ReadNumber(camera, "zNear", now.m_fZNear),
                    ReadNumber(camera, "zFar", now.m_fZFar), ReadNumber(camera, "aspect", now.m_fAspect),
                    ReadSwitch(camera, "onGround", now.m_bOnGround), ReadNumber(camera, "height", now.m_fHeight),
                    ReadSwitch(camera, "needTgHeight", now.m_bNeedTgHeight));
  // ReadNumber has kept a saved NaN out, which std::clamp would pass through. A saved pitch of
  // -120 becomes -89.
  s.m_vRotation.x = std::clamp(s.m_vRotation.x, -LOADED_PITCH_LIMIT, LOADED_PITCH_LIMIT);
  if (s.m_fDistance < 0.0f) s.m_fDistance = now.m_fDistance;
  // A lens that cannot project (no field of view, no depth range, no width) keeps the
  // running one whole.
  const bool lens = s.m_fFov > 0.0f && s.m_fFov < 180.0f && s.m_fZNear > 0.0f && s.m_fZFar > s.m_fZNear &&
                    s.m_fAspect > 0.0f;
  // The four values are judged together and so replaced together: a saved zNear of 50 with a saved
  // zFar of 40 also drops a good saved fov and aspect.
  if (!lens) {
    s.m_fFov = now.m_fFov;
    s.m_fZNear = now.m_fZNear;
    s.m_fZFar = now.m_fZFar;
    s.m_fAspect = now.m_fAspect;
  }
  SetState(s);
}

// Works in two passes, types and finiteness first, then ranges. ReadNumber hides a wrong type
// behind the current value, so the range tests mean something only after the first pass.
void CCamera::Check(nScript::Table& parent) {
  const int type = parent.GetType("Camera");
  if (type == LUA_TNIL) return;
  if (type != LUA_TTABLE) THROW_GAME_EXCEPTION("CCamera::Load: Camera is not a table");
  const nScript::Table camera = parent.GetTable("Camera");
  for (const char* vector : {"position", "tgPosition", "rotation"}) {
    const int vectorType = camera.GetType(vector);
    if (vectorType == LUA_TNIL) continue;
    if (vectorType != LUA_TTABLE) RefuseSaved(vector, "is not a table");
    const nScript::Table t = camera.GetTable(vector);
    for (const char* axis : {"x", "y", "z"}) CheckSavedNumber(t, axis, std::string(vector) + "." + axis);
  }
  for (const char* number : {"distance", "fov", "zNear", "zFar", "aspect", "height"})
    CheckSavedNumber(camera, number, number);
  for (const char* flag : {"onGround", "needTgHeight"}) {
    const int flagType = camera.GetType(flag);
    if (flagType != LUA_TNIL && flagType != LUA_TBOOLEAN) RefuseSaved(flag, "is not a boolean");
  }
  ST_CAMERA_STATE now;
  GetState(now);
  if (ReadNumber(camera, "distance", now.m_fDistance) < 0.0f) RefuseSaved("distance", "is negative");
  // Missing fields are judged by the running values they would keep: a saved zNear of 50 without a
  // zFar is refused when the running zFar is 40.
  const float fov = ReadNumber(camera, "fov", now.m_fFov), zNear = ReadNumber(camera, "zNear", now.m_fZNear);
  const float zFar = ReadNumber(camera, "zFar", now.m_fZFar), aspect = ReadNumber(camera, "aspect", now.m_fAspect);
  if (!(fov > 0.0f && fov < 180.0f)) RefuseSaved("fov", "is no field of view between 0 and 180");
  if (!(zNear > 0.0f && zFar > zNear)) RefuseSaved("zNear", "and zFar are no depth range 0 < zNear < zFar");
  if (!(aspect > 0.0f)) RefuseSaved("aspect", "is not positive");
}

// Applies the formula of RebuildOrbit to the given values alone. Aiming one unit along d, not at
// the target, keeps the view defined at distance 0.
void CCamera::MakeOrbitView(D3DXMATRIX& out, const D3DXVECTOR3& target, const D3DXVECTOR3& rotation,
                            float distance) {
  const D3DXVECTOR3 d = Direction(rotation.x, rotation.y);
  const D3DXVECTOR3 eye = target - d * distance;
  const D3DXVECTOR3 at = eye + d, up(0, 1, 0);
  D3DXMatrixLookAtLH(&out, &eye, &at, &up);
}
