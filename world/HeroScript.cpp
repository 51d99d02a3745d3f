// The hero's face to the scripts (the CWorldHero table object), its saved state and the
// town outlines it checks itself against.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameException.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "script/LuaGate.h"
#include "script/Table.h"
#include "terrain/Continent.h"
#include "terrain/QuadTree.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

// Argument i of a method as a finite number; anything else is an error naming the method.
float HeroFiniteArgument(lua_State* L, int index, const char* method) {
  const double value = lua_tonumber(L, index);
  if (!lua_isnumber(L, index) || !std::isfinite(value))
    THROW_GAME_EXCEPTION(std::string("CWorldHero::") + method + ": argument " + std::to_string(index - 1) +
                         " is not a finite number");
  return static_cast<float>(value);
}

// Argument `index` of a gold method as a whole amount (truncated towards zero): a number that
// is not finite or lies outside the range of an int raises an error naming the method.
int HeroGoldArgument(lua_State* L, int index, const char* method) {
  const double value = lua_tonumber(L, index);
  if (!lua_isnumber(L, index) || !std::isfinite(value))
    THROW_GAME_EXCEPTION(std::string("CWorldHero::") + method + ": argument " + std::to_string(index - 1) +
                         " is not a finite number");
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
    THROW_GAME_EXCEPTION(std::string("CWorldHero::") + method + ": argument " + std::to_string(index - 1) +
                         " is outside the range of gold");
  return static_cast<int>(value);
}

// The x and z of every 32-byte vertex of the model's first node: the outline of a town.
std::vector<D3DXVECTOR2> HeroModelOutline(const std::string& modelName) {
  CMO3DManager* cache = CSingleton<CMO3DManager>::Instance();
  CGdlModel* model = cache->Get(modelName, 6);
  std::vector<D3DXVECTOR2> outline;
  if (!model->m_Nodes.empty() && model->m_Nodes.front()->m_pMesh) {
    const std::vector<std::uint8_t>& bytes = model->m_Nodes.front()->m_pMesh->m_Vertices;
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
      float x = 0.0f, z = 0.0f;
      std::memcpy(&x, &bytes[at], sizeof x);
      std::memcpy(&z, &bytes[at + 8], sizeof z);
      outline.emplace_back(x, z);
    }
  }
  cache->Release(modelName);
  return outline;
}

}  // namespace

const ST_LUA_TABLE_METHOD<CHero>* CHero::LuaTableMethods() {
  static const ST_LUA_TABLE_METHOD<CHero> methods[] = {
      {"GetPos", &CHero::LuaGetPos},
      {"GetGold", &CHero::LuaGetGold},
      {"AddGold", &CHero::LuaAddGold},
      {"SubGold", &CHero::LuaSubGold},
      {"GetLiderExp", &CHero::LuaGetLiderExp},
      {"GetMageExp", &CHero::LuaGetMageExp},
      {"GetTable", &CHero::LuaGetTable},
      {"GetBattleCoef", &CHero::LuaGetBattleCoef},
      {"GetMagicCoef", &CHero::LuaGetMagicCoef},
      {"Level", &CHero::LuaLevel},
      {"Type", &CHero::LuaType},
      {"SetPos", &CHero::LuaSetPos},
      {"ChangeSkin", &CHero::LuaChangeSkin},
      {"ChangeLevel", &CHero::LuaChangeLevel},
      {nullptr, nullptr},
  };
  return methods;
}

int CHero::LuaGetPos(lua_State* L) {
  lua_pushnumber(L, m_bInTown ? IN_TOWN_POS : m_vPosition.x);
  lua_pushnumber(L, m_bInTown ? IN_TOWN_POS : m_vPosition.z);
  return 2;
}

int CHero::LuaGetGold(lua_State* L) {
  lua_pushnumber(L, m_nGold);
  return 1;
}

int CHero::LuaAddGold(lua_State* L) {
  AddGold(HeroGoldArgument(L, 2, "AddGold"));
  return 0;
}

void CHero::AddGold(int amount) {
  m_nGold = static_cast<int>(std::clamp<long long>(static_cast<long long>(m_nGold) + amount, INT_MIN, INT_MAX));
}

void CHero::SubGold(int amount) {
  m_nGold = static_cast<int>(std::clamp<long long>(static_cast<long long>(m_nGold) - amount, INT_MIN, INT_MAX));
}

int CHero::LuaSubGold(lua_State* L) {
  SubGold(HeroGoldArgument(L, 2, "SubGold"));
  return 0;
}

int CHero::LuaGetLiderExp(lua_State* L) {
  lua_pushnumber(L, m_nLeaderExp);
  return 1;
}

int CHero::LuaGetMageExp(lua_State* L) {
  lua_pushnumber(L, m_nMageExp);
  return 1;
}

int CHero::LuaGetTable(lua_State* L) {
  nScript::CLuaGate::GetGlobal(L, "Unit");
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "Hero");
    lua_remove(L, -2);
  }
  return 1;
}

int CHero::LuaGetBattleCoef(lua_State* L) {
  lua_pushnumber(L, m_eType == Warrior ? 0.6 : m_eType == Mage ? 0.4 : 0.5);
  return 1;
}

int CHero::LuaGetMagicCoef(lua_State* L) {
  lua_pushnumber(L, m_eType == Warrior ? 0.4 : m_eType == Mage ? 0.6 : 0.5);
  return 1;
}

int CHero::LuaLevel(lua_State* L) {
  lua_pushnumber(L, m_nLevel + 1);
  return 1;
}

int CHero::LuaType(lua_State* L) {
  lua_pushstring(L, TypeName(m_eType));
  return 1;
}

int CHero::LuaSetPos(lua_State* L) {
  const float x = HeroFiniteArgument(L, 2, "SetPos");
  const float z = HeroFiniteArgument(L, 3, "SetPos");
  const float yaw = HeroFiniteArgument(L, 4, "SetPos");
  SetPos(x, z, yaw);
  return 0;
}

int CHero::LuaChangeSkin(lua_State* L) {
  const char* skin = lua_tostring(L, 2);
  if (skin == nullptr) THROW_GAME_EXCEPTION("CWorldHero::ChangeSkin: the skin name is not a string");
  SetSkin(skin);
  return 0;
}

int CHero::LuaChangeLevel(lua_State* /*L*/) {
  if (CWorldLevel* level = CWorldLevel::GetCurrent()) level->ChangeHeroLevel();
  return 0;
}

void CHero::SetPos(float x, float z, float yaw) {
  Show();
  m_vPreviousPosition = D3DXVECTOR3(m_vPosition.x, 0.0f, m_vPosition.z);
  m_vPosition = D3DXVECTOR3(x, iHeightMap::GetTerrainHeight(x, z), z);
  m_bPositionDirty = true;
  m_bGroundPlacementChanged = true;
  m_vRotation.y = yaw;
  m_bRotationDirty = true;
  UpdateNow();
  ApplyCameraPreset("p1");
}

void CHero::Save(nScript::Table& target) {
  const nScript::Table heroPos(nScript::Table::ECreate::New);
  const nScript::Table pos(nScript::Table::ECreate::New);
  pos.SetNumber("x", m_vPosition.x);
  pos.SetNumber("z", m_vPosition.z);
  pos.SetNumber("roty", m_vRotation.y);
  heroPos.SetTable("pos", pos);
  heroPos.SetNumber("type", static_cast<float>(m_eType));
  target.SetTable("HeroPos", heroPos);
}

namespace {

// The hero's part of a saved game, read whole before any of it is applied.
struct ST_SAVED_HERO {
  float x = 0.0f, z = 0.0f, yaw = 0.0f;
  E_HERO_TYPE type = Warrior;
};

// A number of the saved hero: present, a number and finite; otherwise the save is refused
// naming the field.
float SavedHeroNumber(const nScript::Table& table, const char* key, const char* field) {
  if (table.GetType(key) != LUA_TNUMBER) THROW_GAME_EXCEPTION(std::string("CHero::Load: ") + field + " is not a number");
  const float value = table.GetNumber(key);
  if (!std::isfinite(value)) THROW_GAME_EXCEPTION(std::string("CHero::Load: ") + field + " is not a finite number");
  return value;
}

// HeroPos of the table; the position is read only when it is to be applied, and then must
// lie on the continent (when there is one to measure it by). Throws when the part is damaged.
ST_SAVED_HERO ReadSavedHero(nScript::Table& source, bool withPosition, const CContinent* continent) {
  ST_SAVED_HERO saved;
  if (source.GetType("HeroPos") != LUA_TTABLE) THROW_GAME_EXCEPTION("CHero::Load: HeroPos is not a table");
  const nScript::Table heroPos = source.GetTable("HeroPos");
  if (withPosition) {
    if (heroPos.GetType("pos") != LUA_TTABLE) THROW_GAME_EXCEPTION("CHero::Load: HeroPos.pos is not a table");
    const nScript::Table pos = heroPos.GetTable("pos");
    saved.x = SavedHeroNumber(pos, "x", "HeroPos.pos.x");
    saved.z = SavedHeroNumber(pos, "z", "HeroPos.pos.z");
    saved.yaw = SavedHeroNumber(pos, "roty", "HeroPos.pos.roty");
    if (const CQuadTree* tree = continent != nullptr ? continent->GetQuadTree() : nullptr) {
      if (!(saved.x >= tree->m_fMinX && saved.x <= tree->m_fMaxX))
        THROW_GAME_EXCEPTION("CHero::Load: HeroPos.pos.x lies off the continent");
      if (!(saved.z >= tree->m_fMinZ && saved.z <= tree->m_fMaxZ))
        THROW_GAME_EXCEPTION("CHero::Load: HeroPos.pos.z lies off the continent");
    }
  }
  const float type = SavedHeroNumber(heroPos, "type", "HeroPos.type");
  if (!(type >= 0.0f && type < 3.0f)) THROW_GAME_EXCEPTION("CHero::Load: HeroPos.type is not a hero class");
  saved.type = static_cast<E_HERO_TYPE>(static_cast<int>(type));
  return saved;
}

}  // namespace

void CHero::Check(nScript::Table& source) { ReadSavedHero(source, !m_bChangeContinent, m_pContinent); }

void CHero::Load(nScript::Table& source) {
  const ST_SAVED_HERO saved = ReadSavedHero(source, !m_bChangeContinent, m_pContinent);
  if (m_bChangeContinent) {
    m_bChangeContinent = false;
  } else {
    SetGroundPosition(saved.x, saved.z);
    m_vRotation.y = saved.yaw;
    m_bRotationDirty = true;
  }
  // A game saved with a hero of another class brings that hero back, not only his class's
  // number: his model, clips and turn steps are his class's.
  if (saved.type != m_eType) ApplyClass(saved.type);
  UpdateNow();
  FollowWithCamera();
  if (CCamera* camera = CSingleton<CCamera>::m_instance) camera->UpdateNow();
  if (m_pContinent != nullptr) m_pContinent->Retesselate();
}

CollideObject* CHero::MakeAnchoredObject(float x, float z, bool registerIt) {
  auto* anchor = new PositionObject(x, z);
  m_Anchors.push_back(anchor);
  auto* object = new CollideObject(anchor, true, 100, registerIt, false);
  object->SyncPosition();
  return object;
}

void CHero::AddTownOutline(const std::vector<D3DXVECTOR2>& outline, float x, float z, const std::string& townName) {
  CollideObject* object = MakeAnchoredObject(x, z, false);
  m_TownOutlines.push_back({object, townName});
  object->SetPolygon(outline.data(), static_cast<unsigned>(outline.size()));
  // The outline alone decides: no circle around the anchor.
  object->ClearCircle();
}

void CHero::AddObstacle(const std::string& modelName, float x, float z, const std::string& townName) {
  AddTownOutline(HeroModelOutline(modelName), x, z, townName);
  const std::vector<D3DXVECTOR2> walls = HeroModelOutline(modelName + "Collision");
  CollideObject* obstacle = MakeAnchoredObject(x, z, CSingleton<CollisionManager>::m_instance != nullptr);
  m_TownObstacles.push_back({obstacle, townName});
  obstacle->SetPolygon(walls.data(), static_cast<unsigned>(walls.size()));
  obstacle->ClearCircle();
}
