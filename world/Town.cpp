#include "world/Town.h"

#include "render/3DLine.h"
#include "render/DrawableBBox.h"
#include "script/Table.h"
#include "script/VM.h"
#include "world/Hero.h"
#include "world/House.h"

namespace {

constexpr float TOWN_LINE_HEIGHT = 150.0f;
constexpr float TOWN_BOX_MARGIN = 6.0f;

}  // namespace

Town::Town(const std::string& name, const nScript::Table& table) : TownObject(std::string(), nullptr) {
  m_sName = name;
  ReadPlacement(table);
  if (table.GetType("Contour") == LUA_TSTRING && CHero::Exists())
    CHero::Instance()->AddObstacle(table.GetString("Contour"), m_vPosition.x, m_vPosition.z, name);
  UpdateTransform();

  if (table.GetType("Houses") == LUA_TTABLE) {
    // The pairs first (string keys only), so that making a house cannot disturb the walk.
    std::vector<std::pair<std::string, nScript::Table>> houses;
    lua_State* L = nScript::g_pLuaState;
    table.GetTable("Houses").PushValue();
    const int list = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, list) != 0) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE)
        houses.emplace_back(lua_tostring(L, -2), nScript::Table(-1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    for (const auto& [houseName, house] : houses) CreateHouse(houseName, house);
  }
  FinishDecor(DrawableBBox::EOT_TOWN, TOWN_LINE_HEIGHT, "townColor");
}

Town::~Town() noexcept(false) = default;

House* Town::CreateHouse(const std::string& name, const nScript::Table& table) {
  auto* house = new House(name, table, GetName(), this);
  AddChild(house);
  return house;
}

void Town::Render() {
  if (s_pMatrixStack == nullptr) return;
  s_pMatrixStack->LoadIdentity();
  PushTransform(true);
  if (m_pLine) m_pLine->Draw();
  RenderChildren(true, 0);
  PopTransform();
  RenderEditorBox(TOWN_BOX_MARGIN);
}
