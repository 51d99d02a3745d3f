#include "tools/model/converter/BoneKey.h"

#include <algorithm>
#include <cmath>

nLeftHanded::Matrix CBoneKey::Compose(const ST_BONE_KEY& key) {
  const float cy = std::cos(key.m_fYaw), sy = std::sin(key.m_fYaw);
  const float cp = std::cos(key.m_fPitch), sp = std::sin(key.m_fPitch);
  const float cr = std::cos(key.m_fRoll), sr = std::sin(key.m_fRoll);
  nLeftHanded::Matrix m{};
  m[0] = {cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0};
  m[1] = {cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0};
  m[2] = {cp * sy, -sp, cp * cy, 0};
  m[3] = {key.m_Translation[0], key.m_Translation[1], key.m_Translation[2], 1};
  return m;
}

bool CBoneKey::Decompose(const nLeftHanded::Matrix& m, ST_BONE_KEY& key) {
  // Row 2 is (cos p sin y, -sin p, cos p cos y); rows 0 and 1 carry sin r cos p and
  // cos r cos p in column 1.
  key.m_fPitch = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
  if (std::fabs(m[2][1]) < 0.99999f) {
    key.m_fYaw = std::atan2(m[2][0], m[2][2]);
    key.m_fRoll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Pitch at +-90 degrees: yaw and roll turn about the same axis; roll takes none.
    key.m_fRoll = 0;
    key.m_fYaw = std::atan2(-m[0][2], m[0][0]);
  }
  for (int c = 0; c < 3; ++c) key.m_Translation[c] = m[3][c];
  const nLeftHanded::Matrix back = Compose(key);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (!(std::fabs(back[r][c] - m[r][c]) <= kTolerance)) return false;
    }
  }
  return std::fabs(m[0][3]) <= kTolerance && std::fabs(m[1][3]) <= kTolerance && std::fabs(m[2][3]) <= kTolerance &&
         std::fabs(m[3][3] - 1) <= kTolerance;
}
