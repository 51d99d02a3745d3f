#pragma once
// The frame timer over the high-resolution counter. Tick returns the milliseconds since
// the previous tick (or the start); a delta above 300 ms (a stall, a window drag) counts
// as one fixed step. The running flag does not stop time: it tells the scenes whether to
// update their objects. A harness that drives the frames itself can fix the delta of every
// tick, so that its game time follows the frames it runs instead of the machine's load.
#include <cstdint>

// Milliseconds per counter tick, computed once at start-up; for code that measures time itself.
extern const float g_fMsPerTick;

class CTimer {
 public:
  CTimer();

  // Starts, or resumes after inactivity: the time since the last tick is discarded.
  void Start();
  float Tick();
  void Stop() { m_bRunning = false; }
  // Flips the running flag (the Pause key) and returns the new value.
  bool TogglePause() { return m_bRunning = !m_bRunning; }
  float GetDelta() const { return m_fDeltaMs; }
  bool IsRunning() const { return m_bRunning; }
  // Every later tick returns `ms` whatever time passed; 0 goes back to the counter.
  void SetFixedDelta(float ms) { m_fFixedDeltaMs = ms; }

  float m_fMsPerTick;
  std::int64_t m_llLast = 0;
  bool m_bRunning = false;
  float m_fDeltaMs = 0.0f;
  std::int64_t m_llNow = 0;
  float m_fFixedDeltaMs = 0.0f;

  // Longest delta that is passed on unchanged.
  static constexpr float MAX_DELTA_MS = 300.0f;

 protected:
  // The delta for a counter difference: clamped as described above.
  float DeltaFromTicks(std::int64_t ticks) const;
};
