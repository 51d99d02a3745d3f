// The grass presence map and the node grass of the test scene's world.
#include <string>

#include "core/Singleton.h"
#include "engine/TestScene.h"
#include "script/KWLuaRecords.h"
#include "terrain/Grass.h"
#include "terrain/GrassMap.h"

void CTestScene::MakeNodeGrass() {
  if (m_bGrassMapMade) return;
  m_bGrassMapMade = true;
  const std::string continent = "Continent" + std::to_string(g_nCfgContinent);
  // The tufts and butterflies made right after this ask the same map.
  CSingleton<CGrassMap>::Instance()->Build(continent + "GrassMap.dat", "mask" + continent + "GrassPresence.bmp");
  KWGrass records;
  records.Read();
  for (const ST_CFG_GRASS& record : records.m_Grasses) {
    // The tuft layers belong to the instanced grass.
    if (record.m_sName == "Grass1Tuft" || record.m_sName == "Grass2Tuft") continue;
    auto* grass = new CGrass(record.m_sName, record.m_sColorMap, record.m_nGridCount, record.m_nSecondCount,
                             record.m_fRadiusFactor);
    AddObject(grass);
    grass->LoadTexture(record.m_sTexture, 0);
    grass->LoadEffect(record.m_sEffect, true);
    grass->LoadNodes();
    grass->m_bEnabled = true;
    m_NodeGrass.push_back(grass);
  }
}
