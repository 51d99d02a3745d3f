#pragma once
// A frame range with an intro (first .. loop start - 1), a loop (loop start .. loop end)
// that repeats until StopLooping, and an outro (loop end + 1 .. last). A stop inside the
// loop lets the running cycle reach loop end before the outro; a stop during the intro
// skips the loop. It can plan a walk over a distance as a number of loop cycles and a
// playing speed (BuildFrameSequence).
#include "mesh/SimpleAnimation.h"

struct ST_NAME_INT4;

class CLoopAnimation : public CSimpleAnimation {
 public:
  // A walk plan repeats the loop at most this often: a loop of almost no travel over a long
  // distance plays faster instead of planning a sequence without end.
  static constexpr int MAX_PLANNED_LOOPS = 1000;

  // The record holds {name, first, loop start, loop end, last}; loop end is held at last.
  CLoopAnimation(const ST_NAME_INT4& record, CBaseMeshObject3D* mesh, bool ownsMesh);

  // One frame on through intro, loop and outro; it plays also while hidden.
  void FixedUpdate() override;
  // z travel of one loop cycle over its own frames: track[loop start].z - track[loop end].z.
  float GetLoopDistance() override;
  // Also clears the stop-looping flag.
  void Reset() override;
  void StopLooping() override { m_bStopLooping = true; }
  // Whether the mesh shows the loop end.
  bool IsFinished() override;
  // Intro, the loop count whose length lies nearest to the distance (the smaller one on a
  // tie, at most MAX_PLANNED_LOOPS), outro; the speed stretches that length to the distance.
  // Without z travel in the loop no cycles are planned.
  void BuildFrameSequence(CSimpleStack<int>& frames, float distance, float& speed) override;
  int GetFirstFrame() override { return m_nLoopStart; }
  int GetLastFrame() override { return m_nLoopEnd; }

  int m_nLoopStart = 0;
  int m_nLoopEnd = 0;
  bool m_bStopLooping = false;
  // z travel: intro = track[first] - track[loop start - 1], outro = track[loop end] -
  // track[last], one loop = track[loop start - 1] - track[loop end].
  float m_fIntroDistance = 0.0f;
  float m_fOutroDistance = 0.0f;
  float m_fLoopDistance = 0.0f;
};
