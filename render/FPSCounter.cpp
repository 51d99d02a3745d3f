#include "render/FPSCounter.h"

#include <cstdio>

CFPSCounter::CFPSCounter() = default;

CFPSCounter::~CFPSCounter() noexcept(false) = default;

void CFPSCounter::Init(float x, float y, float size, float intervalSeconds) {
  m_fStep = intervalSeconds * 1000.0f;
  m_fAccum = 0.0f;
  m_fX = x;
  m_fY = y;
  m_fSize = size;
  m_sText.clear();
}

void CFPSCounter::Update(float elapsedMs) {
  ++m_nFrames;
  CUpdateObject::Update(elapsedMs);
}

void CFPSCounter::FixedUpdate() {
  // An interval of 0 or less runs the step without time gathered: nothing to measure.
  if (!(m_fAccum > 0.0f)) return;
  const float fps = static_cast<float>(m_nFrames) / m_fAccum * 1000.0f;
  const float ms = 1000.0f / fps;
  char text[64];
  std::snprintf(text, sizeof text, "FPS = %.2f, mSec = %.2f", fps, ms);
  m_sText = text;
  m_nFrames = 0;
}
