#pragma once
// Turns a path (points in x, z) and a walk animation into one frame per step: the animation
// frame to show, where the walker stands and which way it faces. The loop count and a
// speed factor are chosen so that the animation's root motion covers the path; on a path
// with corners the walker turns four frames early and the last segment ends exactly on the
// last point.
#include <vector>

#include "core/GameObject.h"
#include "core/SimpleStack.h"
#include "platform/D3DX9Math.h"

class CSimpleAnimation;

namespace NTrajectoryMove {
struct ST_FRAME_POS_ANGLE {
  int frame = 0;
  float x = 0.0f;
  float z = 0.0f;
  // Heading in degrees, [0, 360).
  float angle = 0.0f;
  // The speed factor in force when the frame was made.
  float scale = 1.0f;
};
}  // namespace NTrajectoryMove

class CTrajectoryMove : public CGameObject {
 public:
  // Room made at construction; longer walks grow the list.
  static constexpr unsigned FRAMES = 10000;

  CTrajectoryMove();

  // Fills the frames from the first point to the last (count >= 2).
  void Build(const D3DXVECTOR2* points, unsigned count, CSimpleAnimation* animation);

  unsigned GetFrameCount() const { return static_cast<unsigned>(m_Frames.size()); }
  const NTrajectoryMove::ST_FRAME_POS_ANGLE& GetFrame(unsigned index) const { return m_Frames[index]; }
  CSimpleAnimation* GetAnimation() const { return m_pAnimation; }

  // The heading in degrees [0, 360) of a walker at from facing to.
  static float Heading(const D3DXVECTOR2& from, const D3DXVECTOR2& to);

 private:
  std::vector<NTrajectoryMove::ST_FRAME_POS_ANGLE> m_Frames;
  CSimpleAnimation* m_pAnimation = nullptr;
  float m_fSin = 0.0f;
  float m_fCos = 1.0f;
};
