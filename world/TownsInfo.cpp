#include "world/TownsInfo.h"

#include <utility>

#include "core/GameException.h"
#include "script/VM.h"

namespace Towns {

namespace {

// {x, y, z} of t, or the default when t holds nothing.
D3DXVECTOR3 ReadVector(const nScript::Table& t, const D3DXVECTOR3& byDefault) {
  if (t.IsEmpty()) return byDefault;
  return D3DXVECTOR3(t.GetNumber(1), t.GetNumber(2), t.GetNumber(3));
}

// Calls f(key, value) for each string key of the table whose value is a table, in Lua's
// traversal order. The key is copied, never converted in place, so the walk stays whole.
template <class F>
void ForEachNamedTable(const nScript::Table& table, F&& f) {
  lua_State* L = nScript::g_pLuaState;
  for (nScript::Table::iterator it(table.begin()); it != table.end(); ++it) {
    if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TTABLE) continue;
    const std::string key = lua_tostring(L, -2);
    f(key, *it);
  }
}

// The position field of a record; a field that holds no table is reported by its path, so
// that the modder finds the town, house or object.
void ReadPosition(ST_OBJ_POS& pos, const nScript::Table& owner, int index, const std::string& path) {
  if (owner.GetType(index) != LUA_TTABLE)
    THROW_GAME_EXCEPTION(path + "[" + std::to_string(index) + "] - не таблица {x, y, z}.");
  pos.SetFromTable(owner.GetTable(index));
}

void ReadPosition(ST_OBJ_POS& pos, const nScript::Table& owner, const char* key, const std::string& path) {
  if (owner.GetType(key) != LUA_TTABLE) THROW_GAME_EXCEPTION(path + "." + key + " - не таблица {x, y, z}.");
  pos.SetFromTable(owner.GetTable(key));
}

}  // namespace

ST_OBJECT_INFO TownsInfo::ReadObject(const nScript::Table& entry, const std::string& path) {
  ST_OBJECT_INFO object;
  object.m_sModel = entry.GetString(1);
  if (entry.GetType(2) == LUA_TTABLE) {
    const nScript::Table gizmo = entry.GetTable(2);
    object.m_Gizmo.m_sModel = gizmo.GetString(1);
    object.m_Gizmo.m_sEffect = gizmo.GetString(2);
    object.m_Gizmo.m_fRange = gizmo.GetType(3) == LUA_TNUMBER ? gizmo.GetNumber(3) : 0.0f;
    object.m_Gizmo.m_bPresent = true;
  }
  ReadPosition(object.m_Pos, entry, 3, path);
  object.m_vRotation = ReadVector(entry.GetTable(4, nScript::Table()), object.m_vRotation);
  object.m_vScale = ReadVector(entry.GetTable(5, nScript::Table()), object.m_vScale);
  if (entry.GetType(6) == LUA_TNUMBER) {
    const float distance = entry.GetNumber(6);
    object.m_fViewDistanceSq = distance * distance;
  }
  object.m_bFlag = entry.GetBool(7, false);
  return object;
}

ST_HOUSE_INFO TownsInfo::ReadHouse(const std::string& name, const nScript::Table& house, const std::string& path) {
  ST_HOUSE_INFO info;
  ReadPosition(info, house, "Pos", path);
  info.m_fRotY = house.GetNumber("Rot", 0.0f);
  // The array part in pairs: a group's name, then its list of objects.
  const int size = house.GetSize();
  for (int i = 1; i + 1 <= size; i += 2) {
    ST_OBJECT_GROUP group;
    group.m_sName = house.GetString(i);
    const nScript::Table list = house.GetTable(i + 1);
    const int count = list.GetSize();
    for (int j = 1; j <= count; ++j) {
      group.m_Objects.push_back(
          ReadObject(list.GetTable(j), path + "[" + std::to_string(i + 1) + "][" + std::to_string(j) + "]"));
    }
    info.m_Groups.push_back(std::move(group));
  }
  info.m_Skms = house.GetTable("Skms", nScript::Table());
  info.m_Npcs = house.GetTable("Npcs", nScript::Table());
  info.m_Trees = house.GetTable("Trees", nScript::Table());
  info.m_Psps = house.GetTable("Psps", nScript::Table());
  info.m_sName = name;
  return info;
}

ST_TOWN_INFO TownsInfo::ReadTown(const std::string& name, const nScript::Table& town) {
  ST_TOWN_INFO info;
  const std::string path = "Town." + name;
  ReadPosition(info, town, "Pos", path);
  info.m_fRotY = town.GetNumber("Rot", 0.0f);
  info.m_sContour = town.GetType("Contour") == LUA_TSTRING ? town.GetString("Contour") : "";
  if (town.GetType("Houses") == LUA_TTABLE) {
    ForEachNamedTable(town.GetTable("Houses"), [&](const std::string& key, const nScript::Table& house) {
      info.m_Houses.insert_or_assign(key, ReadHouse(key, house, path + ".Houses." + key));
    });
  }
  info.m_sName = name;
  return info;
}

void TownsInfo::Load() {
  m_Towns.clear();
  nScript::VM::Instance()->DoFile("Continent1Towns");
  const nScript::Table towns("Town");
  ForEachNamedTable(towns, [this](const std::string& key, const nScript::Table& town) {
    m_Towns.insert_or_assign(key, ReadTown(key, town));
  });
}

const ST_TOWN_INFO* TownsInfo::Find(const std::string& name) const {
  const auto it = m_Towns.find(name);
  return it != m_Towns.end() ? &it->second : nullptr;
}

}  // namespace Towns
