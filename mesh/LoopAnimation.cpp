/*
 * Steps the mesh through intro, loop and outro, one frame per fixed update, and separately plans a
 * walk as a list of frames plus a speed. The constructor measures the z travel of the three parts
 * once; BuildFrameSequence works from those stored lengths and leaves the playing state alone.
 */
#include "mesh/LoopAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/TruncateToInt.h"
#include "mesh/BaseMeshObject3D.h"
#include "script/LuaArrayRecords.h"

namespace {

// A loop or a planned length at or below this has no travel to divide by.
constexpr float kNoTravel = 1e-6f;

ST_ANIM_RANGE RangeOf(const ST_NAME_INT4& record) {
  ST_ANIM_RANGE range;
  range.m_sName = record.m_sName;
  range.m_nFirst = record.m_nValues[0];
  range.m_nLast = record.m_nValues[3];
  return range;
}

void PushRange(CSimpleStack<int>& frames, int first, int last) {
  for (int frame = first; frame <= last; ++frame) frames.Push(frame);
}

}  // namespace

// The base is built first, so m_nLast is already set when the loop end is held at it.
CLoopAnimation::CLoopAnimation(const ST_NAME_INT4& record, CBaseMeshObject3D* mesh, bool ownsMesh)
    : CSimpleAnimation(RangeOf(record), mesh, ownsMesh),
      m_nLoopStart(record.m_nValues[1]),
      m_nLoopEnd(std::min(record.m_nValues[2], m_nLast)) {
  // The loop is measured from the frame before its start, so the parts join without a gap: with
  // one cycle the three lengths add up to track[first].z - track[last].z. Travel toward smaller z
  // counts as positive.
  m_fIntroDistance = TrackAt(m_nFirst).z - TrackAt(m_nLoopStart - 1).z;
  m_fOutroDistance = TrackAt(m_nLoopEnd).z - TrackAt(m_nLast).z;
  m_fLoopDistance = TrackAt(m_nLoopStart - 1).z - TrackAt(m_nLoopEnd).z;
}

void CLoopAnimation::FixedUpdate() {
  if (m_bFinished) return;
  int frame = NextFrame(m_nCurrentFrame);
  if (!m_bStopLooping) {
    if (frame == m_nLoopEnd + 1) frame = m_nLoopStart;
  } else {
    // With a loop of 10..19 and last 25, a stop at frame 14 plays on to 19 and then 20..25, while
    // a stop at frame 5 goes from 9 straight to 20.
    if (frame == m_nLoopStart) frame = m_nLoopEnd + 1;
    if (frame > m_nLast) {
      frame = m_nLast;
      m_bFinished = true;
    }
  }
  ShowFrame(frame);
}

float CLoopAnimation::GetLoopDistance() { return TrackAt(m_nLoopStart).z - TrackAt(m_nLoopEnd).z; }

void CLoopAnimation::Reset() {
  CSimpleAnimation::Reset();
  m_bStopLooping = false;
}

bool CLoopAnimation::IsFinished() { return m_pMesh->m_nCurrentFrame == m_nLoopEnd; }

void CLoopAnimation::BuildFrameSequence(CSimpleStack<int>& frames, float distance, float& speed) {
  const float a = m_fIntroDistance + m_fOutroDistance;
  const float c = m_fLoopDistance;
  int loops = 0;
  if (a < distance && c > kNoTravel) {
    // Intro plus outro 4, cycle 3 and distance 12 give 8 / 3, cut to 2 cycles; 3 cycles make 13,
    // nearer to 12 than the 10 of 2 cycles, so 3 are planned at speed 12 / 13.
    loops = std::min(TruncateToInt((distance - a) / c), MAX_PLANNED_LOOPS);
    if (loops < MAX_PLANNED_LOOPS && std::fabs(a + c * static_cast<float>(loops + 1) - distance) <
                                         std::fabs(a + c * static_cast<float>(loops) - distance))
      ++loops;
  }
  const float planned = a + c * static_cast<float>(loops);
  speed = std::fabs(planned) > kNoTravel ? distance / planned : 1.0f;

  const int introCount = std::max(0, m_nLoopStart - m_nFirst);
  const int loopCount = std::max(0, m_nLoopEnd - m_nLoopStart + 1);
  const int outroCount = std::max(0, m_nLast - m_nLoopEnd);
  frames = CSimpleStack<int>(static_cast<std::size_t>(introCount) + static_cast<std::size_t>(outroCount) +
                             static_cast<std::size_t>(loops) * static_cast<std::size_t>(loopCount));
  PushRange(frames, m_nFirst, m_nLoopStart - 1);
  for (int k = 0; k < loops; ++k) PushRange(frames, m_nLoopStart, m_nLoopEnd);
  PushRange(frames, m_nLoopEnd + 1, m_nLast);
}
