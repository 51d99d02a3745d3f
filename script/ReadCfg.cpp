#include "script/ReadCfg.h"

#include "core/TruncateToInt.h"
#include "script/Table.h"

void CReadCfg::Load() {
  g_nCfgContinent = TruncateToInt(nScript::Table("WorldLevel").GetNumber("curContinent"));
  CKeyWord* const records[] = {&m_Classes, &m_CameraSpeed, &m_HeroSpeed, &m_Water, &m_Grass,
                               &m_Icons,   &m_Flares,      &m_HeroPos,   &m_TreesProperties, &m_Forest};
  for (CKeyWord* record : records) record->Read();
}
