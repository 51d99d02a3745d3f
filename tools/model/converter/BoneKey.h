#pragma once
// A bone key of the skeletal animation files: the rotation as yaw (about y), pitch (about
// x) and roll (about z) with the matrix Rz(roll) * Rx(pitch) * Ry(yaw) of row vectors, and
// the translation in row 3.
#include <string>

#include "tools/model/converter/LeftHanded.h"

struct ST_BONE_KEY {
  float m_fPitch = 0, m_fYaw = 0, m_fRoll = 0;
  float m_Translation[3] = {0, 0, 0};
};

class CBoneKey {
 public:
  // The largest difference allowed between the matrix and the rotation rebuilt from its
  // angles; more means scale, shear or a mirror that a key cannot hold.
  static constexpr float kTolerance = 2e-3f;

  // Splits the matrix; false when it is not a rotation and a translation.
  static bool Decompose(const nLeftHanded::Matrix& matrix, ST_BONE_KEY& key);
  // The row-vector matrix of the key (the game's bone matrix).
  static nLeftHanded::Matrix Compose(const ST_BONE_KEY& key);
};
