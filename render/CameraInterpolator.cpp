/*
 * Moves the camera singleton between views, either by linear interpolation done here or along
 * curves computed in Lua. Starting a curve writes its start and goal into a named script table,
 * calls the table's Init and keeps its Do function in m_Do. Update then calls m_Do with the
 * elapsed time, copies the results into the camera and raises m_bOrbitChanged; a false last result
 * ends the flight. m_Do and m_nMode hold one curve at a time, so a newly started curve takes them
 * over from the one before.
 */
#include "render/CameraInterpolator.h"

#include <cmath>

#include "core/GameException.h"
#include "core/HostSlot.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/RenderHost.h"
#include "render/iHeightMap.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float TWO_PI = 6.2831855f;
// The battle camera looks at a point this high above the ground under its target.
constexpr float BATTLE_TARGET_LIFT = 4.0f;

CCamera* Camera() { return CSingleton<CCamera>::Instance(); }

float TerrainHeight(float x, float z) {
  return iHeightMap::GetTerrainHeight(x, z);
}

// The heading of a ground vector, 0..2pi, measured from +z towards +x.
float Yaw(const D3DXVECTOR3& v) {
  // The result of atan2 is negative for x below 0, and a full turn brings it into range: (-1, 0,
  // 0) gives -pi/2, then 3pi/2.
  float angle = std::atan2(v.x, v.z);
  if (v.x < 0.0f) angle += TWO_PI;
  return angle;
}

void SetXY(const nScript::Table& table, const char* name, float x, float y) {
  // Relies on GetTable giving the nested table itself: nothing is written back to the outer one
  // afterwards.
  const nScript::Table vector = table.GetTable(name);
  vector.SetNumber("x", x);
  vector.SetNumber("y", y);
}

void SetXZ(const nScript::Table& table, const char* name, float x, float z) {
  const nScript::Table vector = table.GetTable(name);
  vector.SetNumber("x", x);
  vector.SetNumber("z", z);
}

// The preset's speed profile is handed to the curve as it stands.
void CopyProfile(const nScript::Table& preset, const nScript::Table& table) {
  for (const char* field : {"speed", "tb", "te"}) table.SetNumber(field, preset.GetNumber(field));
}

// Called once the start and goal are in the table, so that Init finds the values of this flight.
void CallInit(const nScript::Table& table) { table.GetFunction("Init").Call(0); }

}  // namespace

CameraInterpolator::CameraInterpolator() {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) THROW_GAME_EXCEPTION("CameraInterpolator: no Lua state");
  // Both scripts run before Camera.Presets is fetched, and the preset flights read their numbers
  // from that table.
  vm->DoFile("camera");
  vm->DoFile("path_camera");
  m_Presets = nScript::Table("Camera").GetTable("Presets");
  m_bEnabled = true;
}

CameraInterpolator::~CameraInterpolator() noexcept(false) = default;

void CameraInterpolator::StartLinear(const D3DXVECTOR3& fromTarget, const D3DXVECTOR3& toTarget,
                                     const D3DXVECTOR3& fromRotation, const D3DXVECTOR3& toRotation,
                                     float durationMs) {
  D3DXVECTOR3 to = toRotation;
  // A goal more than half a turn below the start is taken one turn higher; a goal more than
  // half a turn above stays, so such a move turns the long way.
  float* goal[3] = {&to.x, &to.y, &to.z};
  const float start[3] = {fromRotation.x, fromRotation.y, fromRotation.z};
  // From 350 to 10 the difference is -340, so the goal becomes 370 and the move turns 20 degrees.
  // From 10 to 350 it is +340, and the move turns the full 340.
  for (int i = 0; i < 3; ++i) {
    const float d = *goal[i] - start[i];
    if (std::fabs(d) > 180.0f && d < 0.0f) *goal[i] += 360.0f;
  }
  m_vFromTarget = fromTarget;
  m_vToTarget = toTarget;
  m_vFromRotation = fromRotation;
  m_vToRotation = to;
  m_fDuration = durationMs;
  CCamera* camera = Camera();
  camera->m_vTgPosition = fromTarget;
  camera->m_vRotation = fromRotation;
  // At distance 0 the orbit rule puts the eye on its target, so in a linear flight the target
  // positions are the path of the eye itself.
  camera->m_fDistance = 0.0f;
  camera->m_bOrbitChanged = true;
  m_fElapsed = 0.0f;
  m_bActive = true;
  m_nMode = MODE_LINEAR;
}

void CameraInterpolator::StartKey(const ST_CAMERA_KEY& key) {
  StartLinear(key.m_vFromPos, key.m_vToPos, key.m_vFromRot, key.m_vToRot, key.m_fTime);
}

// Starts from the camera's present distance, height and angles, so it can be called again in
// mid-flight without a jump. The preset name is kept because Update makes that call. Throws when
// there is no hero.
void CameraInterpolator::StartTarget(const std::string& preset, float curSpeed, bool keepAngles) {
  if (IsWorldEditorEnabled()) return;
  m_sPreset = preset;
  const nScript::Table p = m_Presets.GetTable(preset.c_str());
  D3DXVECTOR3 hero(0, 0, 0);
  if (!CHostSlot<IRenderHost>::Get().GetHeroRotation(hero))
    THROW_GAME_EXCEPTION("CameraInterpolator::StartTarget: there is no hero");
  const CCamera* c = Camera();

  const float fromHeight = c->m_vTgPosition.y;
  float toX = hero.x, toY = hero.y, toHeight = fromHeight;
  if (!keepAngles) {
    toX = p.GetNumber("angleX");
    // A hero heading of 30 with an angleY of 10 gives a goal of 180 - 30 - 10 = 140 degrees.
    toY = 180.0f - hero.y - p.GetNumber("angleY");
    toHeight = p.GetNumber("targetY");
  }
  const nScript::Table t("LinearInterpolTarget");
  t.SetNumber("fromDst", c->m_fDistance);
  t.SetNumber("toDst", p.GetNumber("dist"));
  t.SetNumber("fromHeight", fromHeight);
  t.SetNumber("toHeight", toHeight);
  SetXY(t, "fromAng", c->m_vRotation.x, c->m_vRotation.y);
  SetXY(t, "toAng", toX, toY);
  CopyProfile(p, t);
  CallInit(t);
  // Written after Init, so that Init cannot replace the speed handed in.
  t.SetNumber("curSpeed", curSpeed);
  m_bActive = true;
  m_Do = t.GetFunction("Do");
  m_nMode = MODE_TARGET;
}

// Chooses a preset and two ground points by who acts and on what, then starts a curve from the
// present view to the resulting goal. A null target means a move or a plain turn; a null acting
// troop throws. The preset argument counts only for a troop of the other side than 1 without a
// target.
void CameraInterpolator::ToCurrentTroop(const ITroop* troop, const ITroop* target, bool shoot,
                                        const std::string& preset, bool cast) {
  if (troop == nullptr) THROW_GAME_EXCEPTION("CameraInterpolator::ToCurrentTroop: no acting troop");
  std::string name;
  D3DXVECTOR3 lookAt(0, 0, 0), centre(0, 0, 0);
  bool aimed = true;  // the goal's heading comes from the line between the two points
  // An enemy's turn is seen from the side of what it acts on: the look-at point is its target
  // troop (or the cell it walks to), moved toward the acting troop by the preset's offset.
  if (troop->GetSide() == 1) {
    centre = troop->GetCentre();
    if (target != nullptr) {
      // The cast flag is tested first, so it wins when shoot is set as well.
      name = cast ? "ToCurrentCastTroopEnemy" : shoot ? "ToCurrentShootTroopEnemy" : "ToCurrentAttackTroopEnemy";
      lookAt = target->GetPosition();
    } else {
      name = "ToCurrentMoveTroopEnemy";
      lookAt = CHostSlot<IRenderHost>::Get().GetMovingTroopCell();
    }
  } else if (target != nullptr) {
    if (cast) {
      name = "ToCurrentCastTroopHero";
      // The two points change places for a cast: the camera looks at the caster, and the target
      // gives the other end of the line.
      lookAt = troop->GetPosition();
      centre = target->GetCentre();
    } else {
      name = shoot ? "ToCurrentShootTroopHero" : "ToCurrentAttackTroopHero";
      lookAt = target->GetPosition();
      centre = troop->GetCentre();
    }
  } else {
    name = preset.empty() ? "ToCurrentMoveTroopHero" : preset;
    lookAt = troop->GetCentre();
    aimed = false;
  }

  const nScript::Table p = m_Presets.GetTable(name.c_str());
  D3DXVECTOR3 toAng(p.GetNumber("angleX"), p.GetNumber("angleY"), 0.0f);
  const D3DXVECTOR3 offset(p.GetNumber("offsX"), 0.0f, p.GetNumber("offsZ"));
  if (aimed) {
    // With an angleY of 0 the camera looks from the look-at point back towards centre: if lookAt
    // lies along +x from centre, Yaw gives 90 and the goal is 180 - 90 = 90, which is a view along
    // -x.
    toAng.y = 180.0f - Yaw(lookAt - centre) * RADIANS_TO_DEGREES + toAng.y;
    D3DXMATRIX turn;
    // Turns the offset so that its z axis points from lookAt to centre. With lookAt at (10, 0, 0),
    // centre at the origin and an offset z of 2, lookAt moves to x = 8.
    D3DXMatrixRotationY(&turn, Yaw(centre - lookAt));
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &offset, &turn);
    lookAt.x += turned.x;
    lookAt.z += turned.z;
  } else {
    // Without a line between two points the offset is added along the world axes, and angleY is
    // the goal heading itself.
    lookAt.x += offset.x;
    lookAt.z += offset.z;
  }

  const CCamera* c = Camera();
  const nScript::Table t("LiearInterpolFull");
  t.SetNumber("fromDst", c->m_fDistance);
  t.SetNumber("toDst", p.GetNumber("dist"));
  // Height is left out of the curve; Update takes it from the ground under each step.
  SetXZ(t, "fromPos", c->m_vTgPosition.x, c->m_vTgPosition.z);
  SetXZ(t, "toPos", lookAt.x, lookAt.z);
  SetXY(t, "fromAng", c->m_vRotation.x, c->m_vRotation.y);
  SetXY(t, "toAng", toAng.x, toAng.y);
  CopyProfile(p, t);
  t.SetNumber("qnUnitInTroop", static_cast<float>(troop->GetLivingCount()));
  CallInit(t);
  m_bActive = true;
  m_Do = t.GetFunction("Do");
  m_nMode = MODE_BATTLE;
}

void CameraInterpolator::StartZoom(const char* tableName, const char* savedField, bool running, float delta,
                                   float minDist, float maxDist) {
  const nScript::Table t(tableName);
  // Read before Init runs, so that the speed reached so far is still there to be put back.
  const float saved = t.GetNumber(savedField, 0.0f);
  const float fromDst = Camera()->m_fDistance;
  // Measured from the present distance, not from an earlier goal. Distance 20, scrollDist 5 and
  // delta 2 give 30, which a maxDist of 24 cuts to 24.
  float toDst = fromDst + t.GetNumber("scrollDist") * delta;
  if (minDist > toDst)
    toDst = minDist;
  else if (toDst > maxDist)
    toDst = maxDist;
  t.SetNumber("fromDst", fromDst);
  t.SetNumber("toDst", toDst);
  CallInit(t);
  // Turns of the wheel in quick succession keep the speed the zoom has reached.
  if (running) t.SetNumber("curSpeed", saved);
  m_Do = t.GetFunction("Do");
}

void CameraInterpolator::WheelZoom(float delta, float minDist, float maxDist) {
  // The running test has to come before the switch and mode are set below; afterwards it would be
  // true for a first turn of the wheel too.
  StartZoom("LinearInterpolWhell", "curSpeed", m_bActive && m_nMode == MODE_WHEEL, delta, minDist, maxDist);
  m_bActive = true;
  m_nMode = MODE_WHEEL;
}

void CameraInterpolator::CollideZoom(float delta, float minDist, float maxDist) {
  StartZoom("LinearInterpolCamCollide", "speed", m_bCollideActive && m_nMode == MODE_COLLIDE, delta, minDist,
            maxDist);
  // A switch of its own, so that the end of this zoom does not clear m_bActive.
  m_bCollideActive = true;
  m_nMode = MODE_COLLIDE;
}

void CameraInterpolator::StepLinear(float elapsedMs) {
  CCamera* camera = Camera();
  m_fElapsed += elapsedMs;
  // At exactly the full duration the branch below already reaches the goal, and the flight ends on
  // the next step with time in it. Halfway through, 500 of 1000 ms gives t = 0.5.
  if (m_fElapsed > m_fDuration) {
    camera->m_vTgPosition = m_vToTarget;
    camera->m_vRotation = m_vToRotation;
    m_bActive = false;
  } else {
    // A move of no duration that has not yet seen any time stands at its goal.
    const float t = m_fDuration > 0.0f ? m_fElapsed / m_fDuration : 1.0f;
    camera->m_vTgPosition = m_vFromTarget + (m_vToTarget - m_vFromTarget) * t;
    camera->m_vRotation = m_vFromRotation + (m_vToRotation - m_vFromRotation) * t;
  }
  camera->m_fDistance = 0.0f;
  camera->m_bOrbitChanged = true;
}

void CameraInterpolator::Update(float elapsedMs) {
  CCamera* camera = Camera();
  if (m_bActive && m_bCollideActive && m_nMode == MODE_COLLIDE) m_nMode = MODE_WHEEL;
  if (m_bActive) {
    switch (m_nMode) {
      case MODE_LINEAR:
        StepLinear(elapsedMs);
        break;
      case MODE_TARGET: {
        // While m_bEnabled is off the flight is held, not ended: m_bActive stays set and the
        // camera is left alone.
        if (!m_bEnabled) break;
        // Fetched before the restart, which runs Init again; handing it back lets the flight keep
        // its speed from frame to frame.
        const float curSpeed = nScript::Table("LinearInterpolTarget").GetNumber("curSpeed");
        // Started again every frame, so that the goal follows the hero's heading.
        StartTarget(m_sPreset, curSpeed, false);
        // The results are distance, target height, pitch, yaw and whether the curve still runs.
        const nScript::TableGet r = m_Do.CallWith(nScript::TableGive() << elapsedMs, 5);
        camera->m_fDistance = static_cast<float>(r[1]);
        camera->m_vTgPosition.y = static_cast<float>(r[2]);
        camera->m_vRotation.x = static_cast<float>(r[3]);
        camera->m_vRotation.y = static_cast<float>(r[4]);
        camera->m_bOrbitChanged = true;
        if (!static_cast<bool>(r[5])) m_bActive = false;
        break;
      }
      case MODE_BATTLE: {
        if (!m_bEnabled) break;
        // The results are distance, target x and z, pitch, yaw and whether the curve still runs.
        const nScript::TableGet r = m_Do.CallWith(nScript::TableGive() << elapsedMs, 6);
        camera->m_fDistance = static_cast<float>(r[1]);
        camera->m_vTgPosition.x = static_cast<float>(r[2]);
        camera->m_vTgPosition.z = static_cast<float>(r[3]);
        // Needs the new x and z, so it follows their assignment: ground at 10 puts the target at
        // 14.
        camera->m_vTgPosition.y = TerrainHeight(camera->m_vTgPosition.x, camera->m_vTgPosition.z) + BATTLE_TARGET_LIFT;
        camera->m_vRotation.x = static_cast<float>(r[4]);
        camera->m_vRotation.y = static_cast<float>(r[5]);
        camera->m_bOrbitChanged = true;
        if (!static_cast<bool>(r[6])) m_bActive = false;
        break;
      }
      case MODE_WHEEL: {
        const nScript::TableGet r = m_Do.CallWith(nScript::TableGive() << elapsedMs, 2);
        camera->m_fDistance = static_cast<float>(r[1]);
        // The wheel also records its distance as the player's choice; the collide step below
        // leaves that field alone.
        camera->m_fZoomDistance = static_cast<float>(r[1]);
        camera->m_bOrbitChanged = true;
        if (!static_cast<bool>(r[2])) m_bActive = false;
        break;
      }
      default:
        break;
    }
  }
  if (m_bCollideActive) {
    // Taken before the new distance is stored, so that the size of this step can be measured: from
    // 12 to 12.5 it is 0.5.
    const float before = camera->m_fDistance;
    const nScript::TableGet r = m_Do.CallWith(nScript::TableGive() << elapsedMs, 2);
    const float distance = static_cast<float>(r[1]);
    m_fLastCollideStep = std::fabs(before - distance);
    camera->m_fDistance = distance;
    camera->m_bOrbitChanged = true;
    if (!static_cast<bool>(r[2])) m_bCollideActive = false;
  }
}
