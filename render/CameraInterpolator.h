#pragma once
// Moves the camera smoothly over several frames. Five kinds of move: a timed straight move of
// target and rotation computed here (camera paths), and four moves whose curve is written in
// Lua (scripts "camera" and "path_camera"): towards a preset behind the hero on the world
// map, towards the acting troop in battle, the mouse-wheel zoom, and the zoom-in that the
// collision manager asks for when an obstacle hides the target. For a Lua move the program
// fills the table's parameters, calls its Init once and then its Do every frame with the
// elapsed milliseconds, copying the results into the camera; the curve and its end are the
// script's business.
//
// Lua calls are unprotected: a missing table, Init or Do is a script error that ends the game.
#include <string>

#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "render/CameraKey.h"
#include "render/RenderObject.h"
#include "script/Function.h"
#include "script/Table.h"

class CameraInterpolator : public CRenderObject, public CSingleton<CameraInterpolator> {
 public:
  // The kind of the move started last.
  enum E_MODE { MODE_LINEAR = 0, MODE_TARGET = 1, MODE_BATTLE = 2, MODE_WHEEL = 3, MODE_COLLIDE = 4 };

  // What the battle move needs of a troop; the battle code implements it.
  class ITroop {
   public:
    virtual ~ITroop() = default;
    // The side number: 1 is the enemy's side.
    virtual int GetSide() const = 0;
    // The mean position of the living creatures.
    virtual D3DXVECTOR3 GetCentre() const = 0;
    // The same, or the position of the troop's last object when none lives.
    virtual D3DXVECTOR3 GetPosition() const = 0;
    virtual int GetLivingCount() const = 0;
  };

  // Runs the scripts "camera" and "path_camera" and takes Camera.Presets.
  CameraInterpolator();
  ~CameraInterpolator() noexcept(false) override;

  void Render() override {}
  void Update(float elapsedMs) override;

  // Mode 0: the camera jumps to the start (distance 0, so the target is the eye) and flies
  // to the goal in durationMs. A to-angle more than 180 degrees below its from-angle is
  // raised by 360 so that the turn passes through 360.
  void StartLinear(const D3DXVECTOR3& fromTarget, const D3DXVECTOR3& toTarget, const D3DXVECTOR3& fromRotation,
                   const D3DXVECTOR3& toRotation, float durationMs);
  void StartKey(const ST_CAMERA_KEY& key);
  // Mode 1: towards the preset behind the hero; the goal follows the hero's heading every
  // frame. Nothing while the world editor is on. The hero's heading comes from the render
  // host; without a hero it throws.
  void StartTarget(const std::string& preset, float curSpeed, bool keepAngles);
  // Mode 2: towards the acting troop (and its target troop, when there is one). An enemy troop
  // that moves is framed from the cell it walks to (the render host's GetMovingTroopCell).
  void ToCurrentTroop(const ITroop* troop, const ITroop* target, bool shoot, const std::string& preset, bool cast);
  // Mode 3: the wheel zoom, the goal distance clamped to minDist..maxDist.
  void WheelZoom(float delta, float minDist, float maxDist);
  // Mode 4: the zoom of the collision manager, run beside the main move.
  void CollideZoom(float delta, float minDist, float maxDist);

  // The main move runs and it is not a wheel zoom.
  bool IsInterpolating() const { return m_bActive && m_nMode != MODE_WHEEL; }
  bool IsCollideRunning() const { return m_bCollideActive && m_nMode != MODE_COLLIDE; }
  void StopCollide() {
    m_bCollideActive = false;
    m_fLastCollideStep = 0.0f;
  }
  // Ends every move where it stands: the main move and the collision zoom.
  void StopAll() {
    m_bActive = false;
    StopCollide();
  }

  bool m_bEnabled = false;
  bool m_bActive = false;
  bool m_bCollideActive = false;
  float m_fLastCollideStep = 0.0f;
  int m_nMode = MODE_LINEAR;
  float m_fDuration = 0.0f;  // milliseconds
  float m_fElapsed = 0.0f;
  D3DXVECTOR3 m_vFromTarget{0, 0, 0};
  D3DXVECTOR3 m_vToTarget{0, 0, 0};
  D3DXVECTOR3 m_vFromRotation{0, 0, 0};
  D3DXVECTOR3 m_vToRotation{0, 0, 0};
  nScript::Function m_Do;
  std::string m_sPreset;
  nScript::Table m_Presets;

 private:
  // The zoom moves: fill the table, Init, keep the running speed when the same zoom runs.
  void StartZoom(const char* tableName, const char* savedField, bool running, float delta, float minDist,
                 float maxDist);
  void StepLinear(float elapsedMs);
};
