#include "script/ReadCfg.h"

#include <climits>

#include "core/ContentInt.h"
#include "script/Table.h"

void CReadCfg::Load() {
  // The continent numbers the records of each continent; a missing one is 0.
  g_nCfgContinent =
      ContentInt(nScript::Table("WorldLevel").GetNumber("curContinent"), 0, INT_MAX, "worldlevel", "WorldLevel.curContinent");
  CKeyWord* const records[] = {&m_Classes, &m_CameraSpeed, &m_HeroSpeed, &m_Water, &m_Grass,
                               &m_Icons,   &m_Flares,      &m_HeroPos,   &m_TreesProperties, &m_Forest};
  for (CKeyWord* record : records) record->Read();
}
