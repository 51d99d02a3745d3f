#include "script/KWLuaRecords.h"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "core/AsciiLower.h"
#include "core/ContentInt.h"
#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "script/Table.h"
#include "script/VM.h"

int g_nCfgContinent = 0;

namespace {

using nScript::Table;

// The script that makes the table WorldLevel, named when one of its numbers is refused.
constexpr const char* WORLD_SCRIPT = "worldlevel";

// t[key] or t[index] when it is a table; an empty handle otherwise, and for an empty t.
Table SubTable(const Table& t, const char* key) {
  return !t.IsEmpty() && t.GetType(key) == LUA_TTABLE ? t.GetTable(key) : Table();
}
Table SubTable(const Table& t, int index) {
  return !t.IsEmpty() && t.GetType(index) == LUA_TTABLE ? t.GetTable(index) : Table();
}
int Length(const Table& t) { return t.IsEmpty() ? 0 : t.GetSize(); }
float Number(const Table& t, int index) { return t.IsEmpty() ? 0.0f : t.GetNumber(index); }

Table WorldLevelArray(const char* key) { return SubTable(Table("WorldLevel"), key); }
Table ContinentArray(const char* key) { return SubTable(WorldLevelArray(key), g_nCfgContinent); }

// Calls read(element) for every element 1 .. length of the array.
template <class F>
void ForEach(const Table& array, F read) {
  const int length = Length(array);
  for (int i = 1; i <= length; ++i) read(SubTable(array, i));
}

// The key below the current value of a table walk, as text; a key that is neither a string
// nor a number fails.
std::string WalkKey(const char* table) {
  lua_State* L = nScript::g_pLuaState;
  const int type = lua_type(L, -2);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) THROW_GAME_EXCEPTION(std::string(table) + " - ключ не строка.");
  // A copy is converted: converting the key itself would derail the walk.
  lua_pushvalue(L, -2);
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  std::string key(text, length);
  lua_pop(L, 1);
  return key;
}

}  // namespace

void KWClasses::Read() {
  const Table array = WorldLevelArray("Load");
  const int length = Length(array);
  for (int i = 1; i <= length; ++i) m_Names.push_back(AsciiLower(array.GetString(i)));
}

void KWCameraSpeed::Read() {
  const Table array = WorldLevelArray("CameraSpeed");
  const int length = Length(array);
  for (int i = 1; i <= length; ++i) m_Speeds.push_back(array.GetNumber(i));
}

void KWHeroSpeed::Read() {
  const Table array = WorldLevelArray("HeroSpeed");
  const int length = Length(array);
  for (int i = 1; i <= length; ++i) m_Speeds.push_back(array.GetNumber(i));
}

void KWWater::Read() {
  int index = 0;
  ForEach(WorldLevelArray("Water"), [this, &index](const Table& e) {
    ++index;
    ST_CFG_WATER water;
    water.m_sName = e.GetString(1);
    for (int k = 0; k < 4; ++k) water.m_fValues[k] = Number(e, 2 + k);
    water.m_nReflectionSize = ContentInt(Number(e, 6), 0, INT_MAX, WORLD_SCRIPT,
                                         "WorldLevel.Water[" + std::to_string(index) + "][6] (reflection size)");
    m_Waters.push_back(std::move(water));
  });
}

void KWGrass::Read() {
  int index = 0;
  ForEach(ContinentArray("Grass"), [this, &index](const Table& e) {
    ++index;
    const std::string at = "WorldLevel.Grass[" + std::to_string(g_nCfgContinent) + "][" + std::to_string(index) + "]";
    ST_CFG_GRASS grass;
    grass.m_sName = e.GetString(1);
    grass.m_sTexture = e.GetString(2);
    grass.m_sEffect = e.GetString(3);
    grass.m_nGridCount = static_cast<std::uint16_t>(ContentInt(Number(e, 4), 0, UINT16_MAX, WORLD_SCRIPT, at + "[4] (grid count)"));
    grass.m_nSecondCount =
        static_cast<std::uint16_t>(ContentInt(Number(e, 5), 0, UINT16_MAX, WORLD_SCRIPT, at + "[5] (second count)"));
    grass.m_sColorMap = e.GetString(6);
    grass.m_fRadiusFactor = Number(e, 7);
    grass.m_sField = at;
    m_Grasses.push_back(std::move(grass));
  });
}

int KWGrass::TuftFadeDistance(const ST_CFG_GRASS& record) {
  const std::string at = record.m_sField.empty() ? "WorldLevel.Grass" : record.m_sField;
  return ContentInt(record.m_fRadiusFactor, 0, MAX_FADE_DISTANCE, WORLD_SCRIPT, at + "[7] (fade distance)");
}

void KWForest::Read() {
  ForEach(ContinentArray("Forest"), [this](const Table& e) {
    ST_CFG_FOREST forest;
    forest.m_sName = e.GetString(1);
    forest.m_sTreeSet = AsciiLower(e.GetString(2));
    for (int k = 0; k < 3; ++k) forest.m_fValues[k] = Number(e, 3 + k);
    const Table items = SubTable(e, 6);
    const int length = Length(items);
    for (int i = 1; i <= length; i += 2) forest.m_Items.push_back({items.GetString(i), items.GetNumber(i + 1)});
    m_Forests.push_back(std::move(forest));
  });
}

void KWTreesProperties::Read() {
  const Table sets = WorldLevelArray("TreesProperties");
  if (sets.IsEmpty()) return;
  for (Table::iterator it(sets.begin()); it != sets.end(); ++it) {
    std::string name = AsciiLower(WalkKey("WorldLevel.TreesProperties"));
    std::vector<ST_CFG_TREE_TYPE> types;
    // The value is on top of the walk's stack; one that is no table gives no tree types.
    const Table set = lua_istable(nScript::g_pLuaState, -1) ? *it : Table();
    ForEach(set, [&types](const Table& e) {
      ST_CFG_TREE_TYPE type;
      type.m_sName = e.GetString(1);
      for (int k = 0; k < 5; ++k) type.m_fValues[k] = Number(e, 2 + k);
      types.push_back(std::move(type));
    });
    m_Sets[std::move(name)] = std::move(types);
  }
}

void KWIcons::Read() {
  ForEach(WorldLevelArray("Icons"), [this](const Table& e) {
    ST_CFG_NAMED4 icon;
    icon.m_sName = e.GetString(1);
    for (int k = 0; k < 4; ++k) icon.m_fValues[k] = Number(e, 2 + k);
    m_Icons.push_back(std::move(icon));
  });
}

void KWFlares::Read() {
  ForEach(ContinentArray("Flares"), [this](const Table& e) {
    ST_CFG_FLARE flare;
    flare.m_sName = e.GetString(1);
    flare.m_fValues[0] = Number(e, 2);
    flare.m_fValues[1] = Number(e, 3);
    m_Flares.push_back(std::move(flare));
  });
}

void KWHeroPos::Read() {
  const Table t = WorldLevelArray("HeroPos");
  m_Pos.m_fX = Number(t, 1);
  m_Pos.m_fY = 0.0f;
  m_Pos.m_fZ = Number(t, 3);
  m_Pos.m_bNoHeight = true;
  m_fFirst = Number(t, 4);
  m_fSecond = Number(t, 5);
}
