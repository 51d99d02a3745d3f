#include "world/WorldOptions.h"

#include <algorithm>

#include "core/TruncateToInt.h"
#include "script/Table.h"

CWorldOptions CWorldOptions::Read() {
  const nScript::Table options = nScript::Table("GUIScene").GetTable("Options");
  const nScript::Table param = options.GetTable("Param");
  CWorldOptions o;
  o.m_bGrass = param.GetBool("Grass");
  o.m_bShadow = param.GetBool("Shadow");
  o.m_bShadowUnits = param.GetBool("Shadow_Units");
  o.m_bReflection = param.GetBool("Reflection");
  o.m_bGrid = param.GetBool("Grid");
  o.m_bAutoCamera = param.GetBool("AutoCamera");
  o.m_bFullScreen = param.GetBool("IsFullScreen");
  o.m_nResolution = TruncateToInt(options.GetNumber("Resolution"));
  // The record holds an unsigned quality that the loader checks: keep it in its range.
  o.m_nTexQuality =
      std::clamp(TruncateToInt(options.GetNumber("TexQuality")), 0, static_cast<int>(MAX_TEX_QUALITY));
  return o;
}

void CWorldOptions::ScreenSize(int layout, std::uint32_t& width, std::uint32_t& height) {
  static constexpr std::uint32_t SIZES[5][2] = {{800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};
  const bool known = layout >= 0 && layout < 5;
  width = known ? SIZES[layout][0] : 800;
  height = known ? SIZES[layout][1] : 600;
}

void CWorldOptions::Fill(ST_GRAPHIC_SETTINGS& record) const {
  ScreenSize(m_nResolution, record.m_nWidth, record.m_nHeight);
  record.m_dwBackBufferFormat = BACK_BUFFER_FORMAT;
  record.m_nTexQuality = static_cast<std::uint32_t>(m_nTexQuality);
  record.m_bFullScreen = m_bFullScreen ? 1 : 0;
  record.m_bGrass = m_bGrass ? 1 : 0;
  record.m_bShadow = m_bShadow ? 1 : 0;
  record.m_bReflection = m_bReflection ? 1 : 0;
  record.m_bGrid = m_bGrid ? 1 : 0;
  record.m_bAutoCamera = m_bAutoCamera ? 1 : 0;
  record.m_bShadowUnits = m_bShadowUnits ? 1 : 0;
}
