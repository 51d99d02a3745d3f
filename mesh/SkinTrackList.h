#pragma once
// The bone keys of skinned animation and the track list through which skinned meshes read
// them. A key is 24 bytes in the track file: rotation about x (pitch), about y (yaw), about
// z (roll), then the translation. A track's keys lie in the track file's memory, frame
// after frame, keys-per-frame keys each; the file's reader has checked that they are there.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/D3DX9Math.h"

namespace NSkinAnimation {

struct ST_BONE_KEY {
  float m_fPitch = 0.0f;
  float m_fYaw = 0.0f;
  float m_fRoll = 0.0f;
  D3DXVECTOR3 m_vTranslation{0, 0, 0};
};
constexpr std::size_t BONE_KEY_SIZE = 24;
static_assert(sizeof(ST_BONE_KEY) == BONE_KEY_SIZE);

struct ST_SKIN_TRACK {
  const char* m_pKeys = nullptr;  // not aligned: keys are copied out, never read in place
  std::int32_t m_nFrameCount = 0;
  std::int32_t m_nKeysPerFrame = 0;

  // The first key of frame f: key f x keys per frame for 0 <= f < frame count, else key 0.
  std::int64_t FirstKeyOfFrame(int frame) const {
    return frame >= 0 && frame < m_nFrameCount ? std::int64_t{frame} * m_nKeysPerFrame : 0;
  }
  // Whether keys first .. first + count - 1 exist.
  bool HasKeys(std::int64_t first, std::int64_t count) const {
    return first >= 0 && count >= 0 && first + count <= std::int64_t{m_nFrameCount} * m_nKeysPerFrame;
  }
  ST_BONE_KEY Key(std::int64_t index) const {
    ST_BONE_KEY key;
    std::memcpy(&key, m_pKeys + index * static_cast<std::int64_t>(BONE_KEY_SIZE), BONE_KEY_SIZE);
    return key;
  }
};

using SkinTrackList = std::vector<ST_SKIN_TRACK>;

// Rotation (yaw, pitch, roll) with the translation as the fourth row.
inline D3DXMATRIX BoneMatrix(const ST_BONE_KEY& key) {
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, key.m_fYaw, key.m_fPitch, key.m_fRoll);
  m._41 = key.m_vTranslation.x;
  m._42 = key.m_vTranslation.y;
  m._43 = key.m_vTranslation.z;
  return m;
}

}  // namespace NSkinAnimation
