#pragma once
// The one camera of the program: an orbit camera that looks at a target from a rotation
// (pitch and yaw in degrees) and a distance, with a perspective projection, plus the two
// fixed orthographic set-ups of 2D drawing (the virtual 800 x 600 screen, and pixels). It
// owns the view and projection matrices and remembers which set it last put on the device
// (the transform mode), so that a run of 2D or 3D objects costs one pair of device calls.
//
// Other code moves the camera by writing its target, rotation and distance and setting
// m_bOrbitChanged; the matrices follow at the next Recalculate (Update or UpdateNow).
//
// The camera's state is part of saved games: made while a Serializator exists, it registers
// with it like every other saved object.
#include <memory>
#include <optional>

#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/D3D9Defs.h"
#include "platform/D3DX9Math.h"
#include "render/CameraState.h"
#include "script/Serializable.h"

class CCameraCollider;
class CFrustum;

class CCamera : public CSingleton<CCamera>, public CUpdateObject, public Serializable {
 public:
  // Identity view and projection, the 800 x 600 projection built, mode CM_NONE, the frustum
  // fetched and built once from identity matrices, the viewport from the screen size.
  CCamera();
  // Deletes the frustum singleton first.
  ~CCamera() noexcept(false) override;

  // Rebuilds what the change flags ask for: the orbit view, the look-at view, the
  // projection; then the frustum, when a matrix changed, updateFrustum is set and the
  // global timer runs.
  virtual void Recalculate(bool updateFrustum);

  // The fixed steps, Recalculate (true), then the collision manager's camera push-in while
  // a manager (a world level) exists.
  void Update(float elapsedMs) override;
  void UpdateNow() override { Recalculate(true); }

  // Put the matching view and projection on the device unless the mode says they are there.
  // While keypad 0 is held, Apply3D shows a top-down orthographic view of the origin.
  void Apply3D();
  void Apply2D();
  void Apply2DRes();
  // Forget what is on the device (code that set device transforms itself calls it).
  void ResetMode() { m_eMode = CM_NONE; }

  // Resolution projection: orthographic over 0..width x 0..height pixels, y down, z -1..1.
  void SetScreenOrtho(float width, float height);
  // Matrices of another point of view; the mode is reset.
  void SetViewMatrix(const D3DXMATRIX& view);
  void SetProjectionMatrix(const D3DXMATRIX& projection);

  void GetState(ST_CAMERA_STATE& out) const;
  // Also sets the orbit and projection changed.
  void SetState(const ST_CAMERA_STATE& state);

  // While a scene covers the world map (a screen over it, the battle) the camera shows that
  // scene's view, but a game saved meanwhile keeps the map's: the world level hands the
  // camera the map's view as it gives way and takes it back when it returns.
  void HoldMapView(const ST_CAMERA_STATE& mapView) { m_HeldMapView = mapView; }
  void ReleaseMapView() { m_HeldMapView.reset(); }
  bool HoldsMapView() const { return m_HeldMapView.has_value(); }

  // The saved-game form: parent."Camera" = {position, tgPosition, rotation (each {x, y, z}),
  // distance, fov, zNear, zFar, aspect, onGround, height, needTgHeight}; the held map view
  // while there is one, otherwise the camera's state.
  void Save(nScript::Table& parent) override;
  // Reads that form back and sets it as the state. A saved game comes from a file: a value
  // that is missing, of the wrong type or not finite (or "Camera" itself missing) keeps the
  // camera's current one; a lens that cannot project (field of view outside 0..180, depth
  // range not 0 < zNear < zFar, aspect not positive) keeps the current lens, a negative
  // distance the current distance, and the pitch is held within -89..89 degrees.
  void Load(nScript::Table& parent) override;
  // Refuses, before anything of a saved game is applied, a "Camera" whose fields that are
  // there make no camera: not a table, a number that is not a finite number, a switch that
  // is not a boolean, a negative distance, a lens that cannot project. The message names the
  // field. Missing fields pass: Load keeps the running camera's values for them.
  void Check(nScript::Table& parent) override;

  // The view the orbit rule gives for these values (no pitch clamp, no terrain, no face
  // tracking), without touching the camera.
  static void MakeOrbitView(D3DXMATRIX& out, const D3DXVECTOR3& target, const D3DXVECTOR3& rotation, float distance);

  void SetTargetX(float x) { m_vTgPosition.x = x; m_bOrbitChanged = true; }
  void SetTargetY(float y) { m_vTgPosition.y = y; m_bOrbitChanged = true; }
  void SetTargetZ(float z) { m_vTgPosition.z = z; m_bOrbitChanged = true; }
  void SetYaw(float yaw) { m_vRotation.y = yaw; m_bOrbitChanged = true; }
  void SetOrbit(const D3DXVECTOR3& target, const D3DXVECTOR3& rotation, float distance) {
    m_vTgPosition = target;
    m_vRotation = rotation;
    m_fDistance = distance;
    m_bOrbitChanged = true;
  }
  // The distance the wheel zoom starts from, as if the player had chosen it.
  void SetZoomDistance(float distance) { m_fZoomDistance = distance; }
  D3DXVECTOR3* GetTarget() { return &m_vTgPosition; }
  D3DXVECTOR3* GetRotation() { return &m_vRotation; }
  float GetTargetX() const { return m_vTgPosition.x; }
  const D3DXMATRIX& GetView() const { return m_mView; }
  const D3DXMATRIX& GetProjection() const { return m_mProjection; }
  E_CAMERA_MODE GetMode() const { return m_eMode; }

  // Gives the collision manager (made when one is missing) the camera and the camera's
  // collide object, which the manager owns. Nothing while the world editor is on.
  void AddCollider();

  D3DXVECTOR3 m_vPosition{0, 0, 0};    // the eye
  D3DXVECTOR3 m_vTgPosition{0, 0, 0};  // the target
  D3DXVECTOR3 m_vRotation{0, 0, 0};    // degrees: x pitch (negative looks down), y yaw
  float m_fDistance = 0.0f;
  float m_fZoomDistance = 24.0f;  // the distance the player chose with the wheel
  bool m_bOrbitChanged = false;
  bool m_bLookAtChanged = false;
  float m_fFov = 0.0f;  // vertical, degrees
  float m_fZNear = 0.0f;
  float m_fZFar = 0.0f;
  float m_fAspect = 0.0f;
  bool m_bProjectionChanged = false;
  D3DXMATRIX m_mView;
  D3DXMATRIX m_mProjection;
  D3DXMATRIX m_m2DView;
  D3DXMATRIX m_m2DProjection;
  D3DXMATRIX m_mResView;
  D3DXMATRIX m_mResProjection;
  E_CAMERA_MODE m_eMode = CM_NONE;
  CFrustum* m_pFrustum = nullptr;
  bool m_bMatricesChanged = false;
  bool m_bOnGround = true;
  float m_fHeight = 3.0f;
  bool m_bNeedTgHeight = true;
  D3DXVECTOR3 m_vLookAt{0, 0, 0};  // one unit ahead of the eye
  // The eye is located on the continent's faces after every orbit rebuild (the render
  // host's LocateFace).
  bool m_bFaceTracking = true;
  D3DVIEWPORT9 m_Viewport{};

 private:
  std::unique_ptr<CCameraCollider> m_pCollider;  // what the collision manager moves
  std::optional<ST_CAMERA_STATE> m_HeldMapView;  // the world map's view under a covering scene

  float TerrainHeight(float x, float z) const;
  // The view direction of a rotation in degrees.
  static D3DXVECTOR3 Direction(float pitchDegrees, float yawDegrees);
  void RebuildOrbit();
  void SetDeviceTransforms(const D3DXMATRIX& view, const D3DXMATRIX& projection);
};
