// CEngine: "graphic.cfg" written from the options screen's choices (the world level writes
// it itself through its host, engine/EngineWorldHost.h, while it exists).
#include <algorithm>

#include "core/Config.h"
#include "core/GraphicSettings.h"
#include "core/TruncateToInt.h"
#include "engine/Engine.h"
#include "platform/Counter.h"
#include "script/Table.h"

bool CEngine::ApplySettings() {
  const nScript::Table options = nScript::Table("GUIScene").GetTable("Options");
  const nScript::Table param = options.GetTable("Param");

  // A copy of the settings: the running game keeps its own until the next start, except the
  // texture quality.
  ST_GRAPHIC_SETTINGS record = *m_pConfig;
  record.m_bGrass = param.GetBool("Grass") ? 1 : 0;
  record.m_bShadow = param.GetBool("Shadow") ? 1 : 0;
  record.m_bShadowUnits = param.GetBool("Shadow_Units") ? 1 : 0;
  record.m_bReflection = param.GetBool("Reflection") ? 1 : 0;
  record.m_bGrid = param.GetBool("Grid") ? 1 : 0;
  record.m_bAutoCamera = param.GetBool("AutoCamera") ? 1 : 0;
  record.m_bFullScreen = param.GetBool("IsFullScreen") ? 1 : 0;
  m_nResolution = TruncateToInt(options.GetNumber("Resolution"));
  m_nTexQuality = std::clamp(TruncateToInt(options.GetNumber("TexQuality")), 0, static_cast<int>(MAX_TEX_QUALITY));

  ResolutionSize(m_nResolution, record.m_nWidth, record.m_nHeight);
  record.m_dwBackBufferFormat = D3DFMT_X8R8G8B8;
  record.m_nTexQuality = static_cast<std::uint32_t>(m_nTexQuality);
  // The three volumes are the sound managers' current ones once the sound system exists;
  // until then they are the settings' own.
  for (int i = 0; i < 4; ++i) record.m_fTreeDist[i] = m_fTreeDist[i];
  record.m_dGamma = m_dGamma;

  // Written to a temporary file and renamed over the old one, so that a crash never leaves a
  // torn settings file.
  const bool written = record.WriteFile(m_pConfig->GetSettingsPath());
  Sleep(1000);
  return written;
}
