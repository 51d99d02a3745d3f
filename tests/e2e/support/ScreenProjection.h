#pragma once
// The back-buffer pixel where a view-projection matrix puts a world point. Points behind the
// eye, and points just in front of it that land far off the screen, are no pixel: the
// position is compared before it becomes a pixel, since such a number does not fit an int.
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "render/CameraInterpolator.h"

// False unless the pixel lies at least `margin` pixels inside the width x height screen.
inline bool ProjectToPixel(const D3DXVECTOR3& p, const D3DXMATRIX& viewProjection, int width, int height, int margin,
                           int& x, int& y) {
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &p, &viewProjection);
  if (clip.w <= 0.0f) return false;
  const float fx = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
  const float fy = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height);
  const float m = static_cast<float>(margin);
  if (!(fx >= m && fy >= m && fx < static_cast<float>(width) - m && fy < static_cast<float>(height) - m)) return false;
  x = static_cast<int>(fx);
  y = static_cast<int>(fy);
  return true;
}

// Whether a camera move (a flight or the collision zoom) is running: meanwhile a world
// point's pixel changes from frame to frame, so a test aims once the camera rests.
inline bool CameraMoves() {
  const CameraInterpolator* camera = CSingleton<CameraInterpolator>::m_instance;
  return camera != nullptr && (camera->m_bActive || camera->m_bCollideActive);
}
