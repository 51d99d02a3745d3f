/*
 * Turns the sun's state and place into one flare alpha per drawing; while a fade runs, the last
 * alpha taken in plain view is scaled by a counter moving one unit per millisecond.
 */
#include "terrain/FlareFade.h"

#include <algorithm>
#include <cmath>

#include "terrain/Sun.h"

namespace {

constexpr float EDGE = 1.2f;
constexpr int FULL = 255;

int Attenuation(float v) {
  // The sixth power keeps the middle bright and drops steeply near the edge: 0.6 gives 251, 1.0
  // gives 169, and past 1.2 the negative result clamps to 0.
  const float f = (1.0f - std::pow(std::fabs(v) / EDGE, 6.0f)) * FULL;
  return std::clamp(static_cast<int>(f), 0, FULL);
}

}  // namespace

int CFlareFade::EdgeAlpha(float x, float y) { return std::min(Attenuation(x), Attenuation(y)); }

std::uint32_t CFlareFade::GetColour() const {
  const auto v = static_cast<std::uint32_t>(std::clamp(m_nValue, 0, FULL));
  return v << 16 | v << 8 | v;
}

bool CFlareFade::Step(int sunState, float x, float y, std::uint32_t nowMs) {
  if (sunState == CSun::SS_OFF_SCREEN) return false;
  // The time since the last drawing, bounded so that a long pause ends a fade at once
  // without overflowing the counter.
  const std::uint32_t elapsed = m_bTimed ? std::min<std::uint32_t>(nowMs - m_dwLast, 1000) : 0;
  m_dwLast = nowMs;
  m_bTimed = true;
  const int step = static_cast<int>(elapsed);
  if (sunState == CSun::SS_HIDDEN) {
    if (m_bFadedOut) return false;
    if (!m_bFading) {
      m_bFading = true;
      m_nCounter = FULL;
    }
    // A fade-in caught halfway turns round from its present counter, without a jump.
    m_nCounter -= step;
  } else {
    if (m_bFading) {
      m_nCounter += step;
    } else if (!m_bFadedOut) {
      m_nMaxAlpha = EdgeAlpha(x, y);
      m_nValue = m_nMaxAlpha;
      return true;
    } else {
      m_bFading = true;
      m_bFadedOut = false;
      m_nCounter = 0;
    }
  }
  // The counter may overshoot either end, hence the clamp.
  m_nValue = std::clamp(m_nMaxAlpha * m_nCounter / FULL, 0, FULL);
  if (m_nCounter < 0) {
    m_bFading = false;
    m_bFadedOut = true;
  } else if (m_nCounter > FULL) {
    m_bFading = false;
  }
  return true;
}
