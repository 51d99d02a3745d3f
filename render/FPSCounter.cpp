#include "render/FPSCounter.h"

#include <cstdio>

namespace {

// The text of every counter is formatted here before its string takes it.
char s_Buffer[64];

}  // namespace

CFPSCounter::CFPSCounter() = default;

CFPSCounter::~CFPSCounter() noexcept(false) = default;

void CFPSCounter::Init(float x, float y, float size, float intervalSeconds, const std::string& font,
                       const std::string& textureName) {
  m_fStep = intervalSeconds * 1000.0f;
  m_fAccum = 0.0f;
  m_fX = x;
  m_fY = y;
  m_fSize = size;
  m_String.Set(x, y, size, "", font, '<', 1, textureName, 1.0f, false, false);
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
  std::snprintf(s_Buffer, sizeof s_Buffer, "FPS = %.2f, mSec = %.2f", fps, ms);
  m_String.SetText(s_Buffer);
  m_nFrames = 0;
}
