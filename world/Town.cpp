#include "world/Town.h"

#include "core/HostSlot.h"
#include "render/3DLine.h"
#include "platform/TextEncoding.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "script/Table.h"
#include "script/VM.h"
#include "world/Hero.h"
#include "world/House.h"

namespace {

constexpr float TOWN_LINE_HEIGHT = 150.0f;
constexpr float TOWN_BOX_MARGIN = 6.0f;

// The town panel of the editor window: its groups, the first of its edit boxes.
constexpr int TOWN_GROUPS = 2;
constexpr int POSITION_X = EC_TOWN_POSITION_X;
constexpr int TURN_EDIT = EC_TOWN_TURN;
constexpr int SCALE_EDIT = EC_TOWN_SCALE;
// The house combo's first item, which stands for no house (UTF-8 here, the window's code
// page there).
constexpr const char* CHOOSE_HOUSE = "Выберите дом";

}  // namespace

Town::Town(const std::string& name, const nScript::Table& table) : TownObject(std::string(), nullptr) {
  m_sName = name;
  ReadPlacement(table);
  if (table.GetType("Contour") == LUA_TSTRING && CHero::Exists()) {
    CHero::Instance()->AddObstacle(table.GetString("Contour"), m_vPosition.x, m_vPosition.z, name);
    m_sHeroOutline = name;
  }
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
  m_bInEditorList = IsWorldEditorEnabled();
  if (m_bInEditorList) CHostSlot<IEditorHost>::Get().AddTown(this);
}

Town::~Town() noexcept(false) {
  // The hero forgets the town's outline and walls: he is in it no longer, nor stopped by it.
  if (!m_sHeroOutline.empty() && CHero::Exists()) CHero::Instance()->RemoveTown(m_sHeroOutline);
  // The editor keeps no pointer to a town that goes (the switch may be off by now).
  if (m_bInEditorList) CHostSlot<IEditorHost>::Get().RemoveTown(this);
}

void Town::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  dialog->ShowGroups(TOWN_GROUPS, true);
  dialog->SelectByText(CEditorFields::TOWN_COMBO, GetName());
  dialog->RemoveAllItems(CEditorFields::HOUSE_COMBO);
  dialog->AddItem(CEditorFields::HOUSE_COMBO, Cp1251FromUtf8(CHOOSE_HOUSE), nullptr);
  for (CRenderObject3D* child : GetChildren())
    if (auto* house = dynamic_cast<House*>(child)) dialog->AddItem(CEditorFields::HOUSE_COMBO, house->GetName(), house);
  dialog->SelectByData(CEditorFields::HOUSE_COMBO, nullptr);
  ComposeWorld();
  ShowTransform(POSITION_X, TURN_EDIT, SCALE_EDIT, true);
}

void Town::ComposeWorld() {
  TownObject::ComposeWorld();
  ShowTransform(POSITION_X, TURN_EDIT, SCALE_EDIT);
}

House* Town::CreateHouse(const std::string& name, const nScript::Table& table) {
  auto* house = new House(name, table, GetName(), this);
  AddChild(house);
  if (IsWorldEditorEnabled()) CHostSlot<IEditorHost>::Get().Select(house);
  return house;
}

void Town::Render() {
  if (s_pMatrixStack == nullptr) return;
  s_pMatrixStack->LoadIdentity();
  PushTransform(true);
  if (m_pLine) DrawableBBox::DrawOffEditorWindow([this] { m_pLine->Draw(); });
  RenderChildren(true, 0);
  PopTransform();
  RenderEditorBox(TOWN_BOX_MARGIN);
}
