#include "core/Timer.h"

#include "core/UpdateObject.h"
#include "platform/Counter.h"

namespace {

float ComputeMsPerTick() {
  std::int64_t frequency = 0;
  QueryPerformanceFrequency(&frequency);
  if (frequency <= 0) frequency = 1000;
  return static_cast<float>(1.0L / (static_cast<long double>(frequency) / 1000.0L));
}

std::int64_t Now() {
  std::int64_t count = 0;
  QueryPerformanceCounter(&count);
  return count;
}

}  // namespace

const float g_fMsPerTick = ComputeMsPerTick();

CTimer::CTimer() : m_fMsPerTick(ComputeMsPerTick()) {}

void CTimer::Start() {
  m_llNow = Now();
  m_llLast = m_llNow;
  m_bRunning = true;
}

float CTimer::DeltaFromTicks(std::int64_t ticks) const {
  const float delta = static_cast<float>(static_cast<double>(ticks) * m_fMsPerTick);
  return delta > MAX_DELTA_MS ? FIXED_STEP_MS : delta;
}

float CTimer::Tick() {
  m_llNow = Now();
  m_fDeltaMs = m_fFixedDeltaMs > 0.0f ? m_fFixedDeltaMs : DeltaFromTicks(m_llNow - m_llLast);
  m_llLast = m_llNow;
  return m_fDeltaMs;
}
