#pragma once
// Plays a camera path: the eye flies through the positions and view rotations of a Lua array
// of keys, one timed straight segment after another (the interpolator's linear move), and
// when the last segment ends the camera is put back exactly as it was before the path.
#include <cstddef>
#include <vector>

#include "core/Singleton.h"
#include "render/CameraKey.h"
#include "render/CameraState.h"
#include "render/RenderObject.h"

namespace lua {
class CLOTable;
}

class CameraScript : public CRenderObject, public CSingleton<CameraScript> {
 public:
  CameraScript() = default;
  ~CameraScript() noexcept(false) override = default;

  void Render() override {}
  // Starts the next segment once the interpolator has finished the current one; after the
  // last, restores the camera saved by Play.
  void Update(float elapsedMs) override;

  // keys[1..n]: each {pos = {x, y, z}, rot = {pitch, yaw, roll}, [1] = {seconds, frames}}.
  // The first segment starts at the camera's current eye and rotation. A path that cannot be
  // read (no keys, a key without "pos" or "rot") throws CGameException and leaves a running
  // path as it was.
  void Play(lua::CLOTable* keys);

  bool IsPlaying() const { return m_nPlaying == 1; }

  std::vector<ST_CAMERA_KEY> m_Keys;
  std::size_t m_nCurrent = 0;
  int m_nPlaying = 0;
  ST_CAMERA_STATE m_SavedState;
};
