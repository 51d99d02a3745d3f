#pragma once
// One keyframe of the day as a continent's time script lists it: from its start hour on, the
// fog, the lights, the sun and the textures of sky, clouds and sun move towards the next
// keyframe's values.
#include <cstdint>
#include <list>
#include <vector>

#include "core/RefPtr.h"
#include "render/Texture.h"
#include "script/ReadRenderInfo.h"

namespace nTime {

struct KeyFrame {
  float m_fTime = 0.0f;             // start hour, 0 to 24
  std::uint32_t m_dwFogColor = 0;   // ARGB
  std::uint32_t m_dwFogStart = 0;
  std::uint32_t m_dwFogEnd = 0;
  float m_fSunDistance = 0.0f;
  float m_fSunSize = 0.0f;
  std::uint32_t m_dwThreshold = 0;  // handed to the sun
  std::uint32_t m_dwLockTime = 0;
  CRefPtr<CTexture> m_pSky;
  CRefPtr<CTexture> m_pClouds;
  std::vector<CRefPtr<CTexture>> m_SunGlow;
  std::vector<CRefPtr<CTexture>> m_SunRays;
  std::list<ST_LIGHT_INFO> m_Lights;
};

}  // namespace nTime
