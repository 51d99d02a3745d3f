#include "engine/EngineWorldHost.h"

#include <algorithm>

#include "core/GraphicSettings.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "screens/CodeScenesByName.h"
#include "tactic/TacticLevel.h"

iTacticLevel* CEngineWorldHost::BattleLevel() { return CSingleton<CTacticLevel>::Instance(); }

void CEngineWorldHost::FillEngineSettings(ST_GRAPHIC_SETTINGS& record, int texQuality) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine == nullptr) return;
  engine->m_nTexQuality = std::clamp(texQuality, 0, static_cast<int>(MAX_TEX_QUALITY));
  record.m_nTexQuality = static_cast<std::uint32_t>(engine->m_nTexQuality);
  // The options screen's tree steps move these distances, a forest or not.
  for (int i = 0; i < 4; ++i) record.m_fTreeDist[i] = engine->m_fTreeDist[i];
  record.m_dGamma = engine->m_dGamma;
}

void CEngineWorldHost::DeleteCodeScenes() { ::DeleteCodeScenes(); }
