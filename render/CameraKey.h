#pragma once
// One segment of a camera path: the eye flies in a straight line from one position and view
// rotation to the next in the given time. The interpolator's linear move keeps the camera
// distance at 0, so the positions here are eye positions.
#include "platform/D3DX9Math.h"

namespace lua {
class CLOTable;
}

struct ST_CAMERA_KEY {
  // Frames of a path key's time run at 30 per second.
  static constexpr float MS_PER_FRAME = 33.333332f;

  ST_CAMERA_KEY() = default;
  ST_CAMERA_KEY(const D3DXVECTOR3& fromPos, const D3DXVECTOR3& toPos, const D3DXVECTOR3& fromRot,
                const D3DXVECTOR3& toRot, float timeMs)
      : m_vFromPos(fromPos), m_vToPos(toPos), m_vFromRot(fromRot), m_vToRot(toRot), m_fTime(timeMs) {}

  // The segment from the path key prev to the path key cur. A key is a table with
  // "pos" = {x, y, z}, "rot" = {pitch, yaw, roll} (degrees) and [1] = {seconds, frames}.
  // A "pos" or "rot" that is no table, or a key that is no table, throws CGameException.
  void Read(lua::CLOTable* prev, lua::CLOTable* cur);

  // The position, rotation and time parts of one path key.
  static D3DXVECTOR3 ReadPosition(lua::CLOTable* key);
  static D3DXVECTOR3 ReadRotation(lua::CLOTable* key);
  static float ReadTime(lua::CLOTable* key);

  D3DXVECTOR3 m_vFromPos{0, 0, 0};
  D3DXVECTOR3 m_vToPos{0, 0, 0};
  D3DXVECTOR3 m_vFromRot{0, 0, 0};
  D3DXVECTOR3 m_vToRot{0, 0, 0};
  float m_fTime = 0.0f;  // milliseconds
};
