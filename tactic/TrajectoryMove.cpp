#include "tactic/TrajectoryMove.h"

#include <cmath>

#include "core/VectorAngle2D.h"
#include "mesh/SimpleAnimation.h"

namespace {
constexpr float TRAJECTORY_DEGREES = 57.29578f;
constexpr float TRAJECTORY_RADIANS = 0.0174533f;
// Below this the remaining frames carry no forward motion to stretch.
constexpr float TRAJECTORY_NO_TRAVEL = 1e-6f;
// Frames before a corner that already face the new way.
constexpr unsigned TRAJECTORY_EARLY_TURN = 4;

float TrajectoryLength(const D3DXVECTOR2& a, const D3DXVECTOR2& b) {
  const float dx = b.x - a.x;
  const float dz = b.y - a.y;
  return std::sqrt(dx * dx + dz * dz);
}

// The frame sequence of the animation, shared by every build.
CSimpleStack<int>& TrajectorySequence() {
  static CSimpleStack<int> sequence(1);
  return sequence;
}
}  // namespace

CTrajectoryMove::CTrajectoryMove() { m_Frames.reserve(FRAMES); }

float CTrajectoryMove::Heading(const D3DXVECTOR2& from, const D3DXVECTOR2& to) {
  float heading = VectorAngle2D(to.x - from.x, to.y - from.y) * TRAJECTORY_DEGREES + 180.0f;
  heading = std::fmod(heading, 360.0f);
  if (heading < 0.0f) heading += 360.0f;
  return heading >= 360.0f ? 0.0f : heading;
}

void CTrajectoryMove::Build(const D3DXVECTOR2* points, unsigned count, CSimpleAnimation* animation) {
  m_Frames.clear();
  m_pAnimation = animation;
  if (points == nullptr || count < 2 || animation == nullptr) return;

  float length = 0.0f;
  for (unsigned i = 1; i < count; ++i) length += TrajectoryLength(points[i - 1], points[i]);
  CSimpleStack<int>& sequence = TrajectorySequence();
  float k = 1.0f;
  animation->BuildFrameSequence(sequence, length, k);
  if (sequence.IsEmpty()) return;

  float h = Heading(points[0], points[1]);
  m_fSin = std::sin(h * TRAJECTORY_RADIANS);
  m_fCos = std::cos(h * TRAJECTORY_RADIANS);
  // Positions add up in double: long walks take tens of thousands of small steps.
  double px = points[0].x;
  double pz = points[0].y;
  m_Frames.push_back({sequence[0], points[0].x, points[0].y, h, k});

  const unsigned last = count - 1;
  unsigned u = 1;
  double travelled = 0.0;
  double threshold = TrajectoryLength(points[0], points[1]);
  for (std::size_t j = 1; j < sequence.GetCount(); ++j) {
    const int frame = sequence[j];
    const float shift = animation->GetShiftZAt(frame) * k;
    px += static_cast<double>(m_fSin) * shift;
    pz += static_cast<double>(m_fCos) * shift;
    const D3DXVECTOR2 position(static_cast<float>(px), static_cast<float>(pz));
    m_Frames.push_back({frame, position.x, position.y, h, k});
    if (u == last) continue;

    travelled += std::fabs(shift);
    if (travelled < threshold) continue;
    // The corner: face the next point, turning a few frames early.
    ++u;
    h = Heading(position, points[u]);
    m_fSin = std::sin(h * TRAJECTORY_RADIANS);
    m_fCos = std::cos(h * TRAJECTORY_RADIANS);
    const std::size_t turned = std::min<std::size_t>(m_Frames.size(), TRAJECTORY_EARLY_TURN + 1);
    for (std::size_t t = m_Frames.size() - turned; t < m_Frames.size(); ++t) m_Frames[t].angle = h;
    if (u == last) {
      // Stretch the remaining frames so that the walk ends on the last point; frames
      // without forward motion keep the factor.
      float remaining = 0.0f;
      for (std::size_t r = j + 1; r < sequence.GetCount(); ++r) remaining += animation->GetShiftZAt(sequence[r]);
      if (std::fabs(remaining) > TRAJECTORY_NO_TRAVEL) k = TrajectoryLength(position, points[last]) / std::fabs(remaining);
    } else {
      threshold += TrajectoryLength(position, points[u]);
    }
  }

  // Sideways root motion, frame by frame, along the last heading.
  for (NTrajectoryMove::ST_FRAME_POS_ANGLE& f : m_Frames) {
    const float side = animation->GetShiftXAt(f.frame) * f.scale;
    f.x += m_fCos * side;
    f.z -= m_fSin * side;
  }
}
