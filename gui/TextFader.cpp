/*
 * Counts the delay down, then adds a fixed negative step to the string's alpha on each call.
 */
#include "gui/TextFader.h"

#include <algorithm>

#include "render/RenderString.h"

TextFader::TextFader(CRenderString* string, int delay, int count)
    : m_pString(string), m_nDelay(delay), m_nCount(std::max(count, 1)), m_nState(WAITING) {
  // Alpha 1 over 4 steps gives 0.75, 0.5, 0.25, then exactly 0 on the last.
  m_fStep = string != nullptr ? -(string->m_fAlpha / static_cast<float>(m_nCount)) : 0.0f;
}

void TextFader::FixedUpdate() {
  if (m_pString == nullptr) return;
  if (m_nState == WAITING) {
    if (--m_nDelay <= 0) m_nState = FADING;
  } else if (m_nState == FADING) {
    if (--m_nCount <= 0) {
      m_nState = IDLE;
      m_pString->SetAlpha(0.0f);
    } else {
      m_pString->SetAlpha(m_pString->m_fAlpha + m_fStep);
    }
  }
}
