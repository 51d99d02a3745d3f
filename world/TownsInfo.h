#pragma once
// A read-only description of the towns of the first continent, by name: the script
// "Continent1Towns" is run and its global table Town is read into records (towns, their
// houses, each house's groups of scenery objects) without creating any world object. The
// world level builds its towns from the same table on its own; this is for tools and
// scripts that want to look at the towns.
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "world/TownInfoRecords.h"

namespace Towns {

class TownsInfo : public CSingleton<TownsInfo> {
 public:
  // Empties the map, runs "Continent1Towns" and reads every string-keyed table of the
  // global Town into a town record stored under its key. Entries of Town or Houses that are
  // not tables, or whose keys are not strings, are passed over; a Town that is no table
  // throws the handle's error, as do positions and names of the wrong type.
  void Load();

  // The town of that name, null when there is none.
  const ST_TOWN_INFO* Find(const std::string& name) const;

  std::unordered_map<std::string, ST_TOWN_INFO> m_Towns;

  // The readers of one record; path names the table in error messages (Town.<town>...).
  static ST_OBJECT_INFO ReadObject(const nScript::Table& entry, const std::string& path);
  static ST_HOUSE_INFO ReadHouse(const std::string& name, const nScript::Table& house, const std::string& path);
  static ST_TOWN_INFO ReadTown(const std::string& name, const nScript::Table& town);
};

}  // namespace Towns
