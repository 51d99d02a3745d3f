#pragma once
// The two armies of a battle as the end-of-battle screens show them: each troop's unit name
// and creature count, once as the troops were placed and once as they stand now, in the
// army's order (the two lists of one side hold the same troops in the same order).
#include <string>
#include <vector>

struct ST_ARMY_ENTRY {
  std::string m_sName;
  int m_nCount = 0;
};

using ArmyList = std::vector<ST_ARMY_ENTRY>;

struct ST_BATTLE_ARMIES {
  ArmyList m_HeroBefore;
  ArmyList m_EnemyBefore;
  ArmyList m_HeroAfter;
  ArmyList m_EnemyAfter;
};
