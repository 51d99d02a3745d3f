#pragma once
// The frame-rate counter: counts the frames it is updated in and, once per interval (its
// fixed step), turns them into "FPS = %.2f, mSec = %.2f" from the time that passed. The
// number is a bitmap-font string drawn by the current text manager.
#include <string>

#include "render/RenderObject.h"
#include "render/RenderString.h"

class CFPSCounter : public CRenderObject {
 public:
  CFPSCounter();
  ~CFPSCounter() noexcept(false) override;

  // The place and text size of the number (800 x 600 units) and the interval: the fixed step
  // becomes interval x 1000 ms and the time gathered so far is dropped. The string starts
  // empty, left-aligned, in the font of that name of the current text manager, coloured by
  // the texture of that name, opaque (CRenderString::Set's errors pass through).
  void Init(float x, float y, float size, float intervalSeconds, const std::string& font,
            const std::string& textureName);
  // One frame more, then the fixed steps.
  void Update(float elapsedMs) override;
  // fps = frames / gathered ms x 1000, ms = 1000 / fps, written into the string; the frame
  // count starts again.
  void FixedUpdate() override;
  // The text is drawn by the text system.
  void Render() override {}

  const std::string& GetText() const { return m_String.GetText(); }
  const CRenderString& GetString() const { return m_String; }

  CRenderString m_String;
  int m_nFrames = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fSize = 0.0f;
};
