#pragma once
// One entry of a unit's "Blood" list: a particle system sprayed from the hit point when the
// creature is struck, {delay, height, angle, file}.
#include <string>

struct ST_BLOOD_ENTRY {
  // Fixed steps before the particles start ([1], truncated).
  int m_nDelay = 0;
  // Added to the hit point's y ([2]).
  float m_fHeight = 0.0f;
  // Degrees in the vertical plane of the blow ([3]): 90 sprays straight back toward the
  // attacker, 0 and 180 turn the spray a quarter turn one way or the other.
  float m_fAngle = 90.0f;
  // The ".psp" file ([4]).
  std::string m_sFile;
};
