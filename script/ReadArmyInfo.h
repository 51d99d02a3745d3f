#pragma once
// The enemy armies by name, from the table Army that the script "armys" defines:
//   Army = { <name> = { troops = { {creature = "...", qn = n}, ... } }, ... }
// Fields that are not tables are passed over; wrong types throw the value layer's error.
//
// The records' tables are children of the Army table object, which the reader keeps; the
// reader must therefore go before the value layer (lua::CLua) that made them.
#include <string>
#include <unordered_map>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "script/ArmyInfo.h"

class CReadArmyInfo : public CSingleton<CReadArmyInfo> {
 public:
  // Runs "armys" and fills the map from Army (records of an earlier load are dropped).
  void Load();

  std::unordered_map<std::string, ST_ARMY_INFO> m_Armies;

 private:
  CRefPtr<lua::CLOTable> m_pArmyTable;
};
