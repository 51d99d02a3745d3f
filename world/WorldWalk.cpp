/*
 * Stateless arithmetic on the x/z plane; the walk tests share one squared distance and compare it
 * with squared limits, so they need no square root.
 */
#include "world/WorldWalk.h"

#include <cmath>

float CWorldWalk::GroundDistance2(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

bool CWorldWalk::HasArrived(const D3DXVECTOR3& hero, const D3DXVECTOR3& target) {
  return GroundDistance2(hero, target) < ARRIVAL_D2;
}

E_WALK_STEP CWorldWalk::Decide(bool walking, const D3DXVECTOR3& hero, const D3DXVECTOR3& target) {
  const float d2 = GroundDistance2(target, hero);
  // At a squared distance of 9 a walking hero stops, while a standing one starts.
  if (walking && d2 < NEAR_TARGET_D2) return WS_STOP;
  if (!walking && d2 < REACH_D2) return WS_START;
  return WS_RETARGET;
}

D3DXVECTOR3 CWorldWalk::BesideArmy(const D3DXVECTOR3& hero, float armyX, float armyZ, float radius, float gap) {
  float dx = hero.x - armyX;
  float dz = hero.z - armyZ;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Normalising a zero vector would give NaN and lose the hero: it leaves along +x instead.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    dx = 1.0f;
    dz = 0.0f;
  } else {
    dx /= length;
    dz /= length;
  }
  // Hero at (3, 4), army at the origin, radius 10, gap 5: direction (0.6, 0.8), result (9, 0, 12).
  return D3DXVECTOR3(armyX + dx * (radius + gap), 0.0f, armyZ + dz * (radius + gap));
}
