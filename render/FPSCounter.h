#pragma once
// The frame-rate counter: counts the frames it is updated in and, once per interval (its
// fixed step), turns them into "FPS = %.2f, mSec = %.2f" from the time that passed.
#include <string>

#include "render/RenderObject.h"

class CFPSCounter : public CRenderObject {
 public:
  CFPSCounter();
  ~CFPSCounter() noexcept(false) override;

  // The place and text size of the number (800 x 600 units) and the interval: the fixed step
  // becomes interval x 1000 ms and the time gathered so far is dropped.
  // The bitmap-font string that shows the text (font, texture, left alignment) joins here
  // once text drawing exists.
  void Init(float x, float y, float size, float intervalSeconds);
  // One frame more, then the fixed steps.
  void Update(float elapsedMs) override;
  // fps = frames / gathered ms x 1000, ms = 1000 / fps; the frame count starts again.
  void FixedUpdate() override;
  // The text is drawn by the text system.
  void Render() override {}

  const std::string& GetText() const { return m_sText; }

  int m_nFrames = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fSize = 0.0f;
  std::string m_sText;
};
