#pragma once
// The NPCs' animation sets by name, from the table NPC that the scripts have defined (no
// script is run here). Fields of NPC that are not tables are passed over; wrong types throw
// the value layer's error.
//
// The records' tables are children of the NPC table object, which the reader keeps; the
// reader must therefore go before the value layer (lua::CLua) that made them.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "script/NPCInfo.h"

class CReadNPCInfo : public CSingleton<CReadNPCInfo> {
 public:
  // Fills the map from NPC (records of an earlier load are dropped).
  void Load();

  std::unordered_map<std::string, std::unique_ptr<ST_NPC_INFO>> m_NPCs;

 private:
  CRefPtr<lua::CLOTable> m_pNPCTable;
};
