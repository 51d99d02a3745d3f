#pragma once
// The battle's orbit camera as the player drives it: the target slides over the field with
// the camera keys or when the cursor touches a screen edge, the right mouse button turns the
// camera, the wheel and the right button with the forward/back keys change the orbit
// distance, and a key flies the camera to the acting troop. Each movement ramps up to a
// maximum speed and ramps down when released. The target stays inside the battle circle and
// 4 units above the terrain.
//
// The class holds only numbers; everything it acts on (camera, input, height map, cursor,
// level services) is handed to Step for the frame, so tests drive it with fakes.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/InputTypes.h"
#include "platform/D3DX9Math.h"

class CCamera;
class iHeightMap;

// What one frame of camera control reads. Pointers may be null where noted.
struct ST_BATTLE_CAMERA_INPUT {
  // Key events of this frame, mouse-button events of this frame, and the held-key state
  // (bit 7 set while held; 256 entries, null: nothing held).
  const NInput::ST_KEY_TYPE* pKeys = nullptr;
  std::size_t nKeyCount = 0;
  const NInput::E_BC_TYPE* pButtons = nullptr;
  std::size_t nButtonCount = 0;
  const std::uint8_t* pKeyState = nullptr;
  bool bRightHeld = false;  // the right mouse button is down
  float fMouseDX = 0.0f;    // mouse motion of this frame, in the input's units
  float fMouseDY = 0.0f;
  float fWheel = 0.0f;  // wheel motion of this frame; 0: none
  // The cursor: whether it follows the mouse, and its position on a screen of the given size.
  bool bCursorFollowsMouse = true;
  float fCursorX = 0.0f;
  float fCursorY = 0.0f;
  float fScreenWidth = 800.0f;
  float fScreenHeight = 600.0f;
};

// The services of the level and the rest of the battle that one frame may call. Unset
// hooks are skipped.
struct ST_BATTLE_CAMERA_HOOKS {
  // The turn engine's opening camera flight still runs: keys, edges and movement rest.
  bool bOpeningFlight = false;
  // The camera interpolator runs a flight other than a wheel zoom: the target does not move.
  bool bInterpolating = false;
  // The battle circle (horizontal) that the target never leaves.
  D3DXVECTOR3 vCentre{0, 0, 0};
  float fRadius = 0.0f;
  // Terrain height at (x, z); null: iHeightMap::GetTerrainHeight.
  iHeightMap* pHeightMap = nullptr;

  std::function<void(float delta)> fnWheelZoom;  // one wheel step within the distance limits
  std::function<void(bool follows)> fnCursorFollowsMouse;
  std::function<void(const char* state)> fnSetCursorState;
  std::function<void()> fnToggleGrid;  // the G key
  // The C key: opens the spell book when the current troop is the hero's own; true when it
  // opened (the rest of the frame's key handling is then skipped).
  std::function<bool()> fnOpenSpellBook;
  std::function<void()> fnToCurrentTroop;  // the to-current-troop key
};

class CBattleCameraMotion {
 public:
  static constexpr float MAX_SPEED = 0.05f;           // units per millisecond
  static constexpr float ACCELERATION = 0.00025f;     // units per ms per ms
  static constexpr float DECELERATION = -0.00025f;    // units per ms per ms
  static constexpr float MIN_PITCH = -65.0f;          // degrees
  static constexpr float MAX_PITCH = 65.0f;
  static constexpr float LOOK_DEGREES_PER_UNIT = 0.5f;  // per unit of mouse motion
  static constexpr float TARGET_ABOVE_GROUND = 4.0f;
  static constexpr float EDGE_PIXELS = 10.0f;
  static constexpr std::uint8_t KEY_GRID = 0x22;       // G
  static constexpr std::uint8_t KEY_SPELL_BOOK = 0x2E; // C
  static constexpr std::uint8_t KEY_UNSET = 255;       // matches no key

  // Reads the key names CameraForward, CameraBack, CameraLeft, CameraRight and ToCurrentTroop
  // of the Lua table Input (an unknown or missing name gives KEY_UNSET), resets the speeds,
  // directions and edge flags, and reads Camera.TacticLevel.MinDistanse/MaxDistanse. A limit
  // that is not a finite number, or a pair with minimum above maximum, keeps the limits held
  // so far (at first the camera's distance, see SetDistanceLimits).
  void LoadSettings();
  // The limits before any settings: both the given distance (the camera stays where it is).
  void SetDistanceLimits(float minDistance, float maxDistance);
  // Speeds, directions and edge flags back to rest.
  void ResetMotion();

  // One frame: mouse handling, then (unless the opening flight runs) keys, ramps, movement
  // and screen edges. `rotating` is the level's right-button turning flag, in and out.
  void Step(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input,
            const ST_BATTLE_CAMERA_HOOKS& hooks, bool& rotating);

  // Ramps of one speed over elapsedMs.
  void Accelerate(float& speed, float elapsedMs) const;
  void Decelerate(float& speed, float elapsedMs) const;
  // The target moved back onto the battle circle when beyond it (horizontally).
  static void ClampToCircle(D3DXVECTOR3& target, const D3DXVECTOR3& centre, float radius);
  // Pitch clamped to the limits and yaw brought into [0, 360).
  static void NormaliseRotation(float& pitch, float& yaw);

  std::uint8_t m_nForwardKey = KEY_UNSET;
  std::uint8_t m_nBackKey = KEY_UNSET;
  std::uint8_t m_nLeftKey = KEY_UNSET;
  std::uint8_t m_nRightKey = KEY_UNSET;
  std::uint8_t m_nToCurrentTroopKey = KEY_UNSET;
  bool m_bEdgeLeft = false;
  bool m_bEdgeRight = false;
  bool m_bEdgeUp = false;
  bool m_bEdgeDown = false;
  float m_fMaxSpeed = MAX_SPEED;
  float m_fAcceleration = ACCELERATION;
  float m_fDeceleration = DECELERATION;
  float m_fForwardSpeed = 0.0f;
  float m_fSideSpeed = 0.0f;
  float m_fDistanceSpeed = 0.0f;
  float m_fSideDirection = 0.0f;
  float m_fForwardDirection = 0.0f;
  float m_fDistanceDirection = 0.0f;
  float m_fMinDistance = 8.0f;
  float m_fMaxDistance = 60.0f;

 private:
  bool IsHeld(const ST_BATTLE_CAMERA_INPUT& input, std::uint8_t key) const;
  void MouseHandling(CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input, const ST_BATTLE_CAMERA_HOOKS& hooks,
                     bool& rotating);
  // False when the spell book opened and the frame's key handling ends.
  bool KeyEvents(const ST_BATTLE_CAMERA_INPUT& input, const ST_BATTLE_CAMERA_HOOKS& hooks);
  void Ramps(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input);
  void Move(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_HOOKS& hooks);
  void ScreenEdges(const ST_BATTLE_CAMERA_INPUT& input, const ST_BATTLE_CAMERA_HOOKS& hooks);
};

// The name the level uses for its member.
using BattleCameraMotion = CBattleCameraMotion;
