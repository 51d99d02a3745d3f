#pragma once
// The rules of the hero's walk to a target on the world map (the y difference is ignored
// throughout): when a walk starts, stops or only changes its target, when the hero has
// arrived, and where a declined battle puts the hero beside the army.
#include "platform/D3DX9Math.h"

enum E_WALK_STEP {
  WS_RETARGET,  // only the target changes
  WS_START,     // the hero starts walking
  WS_STOP,      // the walking hero is already there: it stops
};

class CWorldWalk {
 public:
  // Squared ground distance under which a walk has arrived.
  static constexpr float ARRIVAL_D2 = 2.0f;
  // A new target this near a walking hero stops it.
  static constexpr float NEAR_TARGET_D2 = 10.0f;
  // A standing hero starts walking only toward a target within 300 units.
  static constexpr float REACH_D2 = 90000.0f;
  // A declined battle sets the hero this far outside the army's radius; when the ground
  // there is too low, nearer.
  static constexpr float DECLINE_GAP = 5.0f;
  static constexpr float DECLINE_NEAR_GAP = 0.5f;
  static constexpr float DECLINE_MIN_HEIGHT = 4.5f;

  static float GroundDistance2(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
  static bool HasArrived(const D3DXVECTOR3& hero, const D3DXVECTOR3& target);
  static E_WALK_STEP Decide(bool walking, const D3DXVECTOR3& hero, const D3DXVECTOR3& target);
  // The point on the ground (y 0) at radius + gap from the army's centre (x, z), on the
  // hero's side. A hero on the centre goes along +x.
  static D3DXVECTOR3 BesideArmy(const D3DXVECTOR3& hero, float armyX, float armyZ, float radius, float gap);
};
