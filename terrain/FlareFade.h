#pragma once
// The fade of the lens flares, fed once per drawing with the sun's state, its projected
// position and the time in milliseconds. When the sun is hidden the flares fade out over
// about 255 ms and stay hidden; when it shows again they fade back in to the alpha of its
// place on the screen (0 at the screen's edge, 255 in the middle). Off screen (state 2)
// they vanish at once.
#include <cstdint>

class CFlareFade {
 public:
  // Whether the flares are drawn this time; GetValue then gives their alpha.
  bool Step(int sunState, float x, float y, std::uint32_t nowMs);

  // The alpha of the sun's projected place: 255 in the middle, 0 at |x| or |y| = 1.2.
  static int EdgeAlpha(float x, float y);

  int GetValue() const { return m_nValue; }
  // The fade value repeated in the blue, green and red bytes.
  std::uint32_t GetColour() const;
  bool IsFading() const { return m_bFading; }
  bool IsFadedOut() const { return m_bFadedOut; }

 private:
  int m_nMaxAlpha = 255;
  int m_nValue = 255;
  std::uint32_t m_dwLast = 0;
  bool m_bTimed = false;  // m_dwLast holds a drawing's time
  int m_nCounter = 0;
  bool m_bFading = false;
  bool m_bFadedOut = false;
};
