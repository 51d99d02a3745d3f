#pragma once
// A high-resolution stopwatch over the performance counter, for code that times its own
// sections (the profiler). The strategy parameter says how measured times are treated:
// LongTimeNoChecking takes any length as measured, without the frame timer's clamp.
#include <cstdint>

#include "core/GameObject.h"
#include "core/Timer.h"
#include "platform/Counter.h"

// Strategy tag: a measured time is passed on as it is, however long.
struct LongTimeNoChecking {};

// The state every stopwatch keeps: the counter value it measures from, whether it was
// started, and the last time it measured in milliseconds.
class CBaseTimer {
 public:
  std::int64_t m_llStart = 0;
  bool m_bRunning = false;
  float m_fLastMs = 0.0f;
};

template <class Strategy>
class CStrategyTimer : public CGameObject, public Strategy, public CBaseTimer {
 public:
  void Start() {
    m_llStart = Now();
    m_bRunning = true;
  }

  // The milliseconds since the stored count; kept as the last time, and the stopwatch
  // measures from now on.
  float Elapsed() {
    const std::int64_t now = Now();
    m_fLastMs = static_cast<float>(static_cast<double>(now - m_llStart) * g_fMsPerTick);
    m_llStart = now;
    return m_fLastMs;
  }

 private:
  static std::int64_t Now() {
    std::int64_t count = 0;
    QueryPerformanceCounter(&count);
    return count;
  }
};
