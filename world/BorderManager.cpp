#include "world/BorderManager.h"

#include "core/Collector.h"
#include "core/GameException.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "script/LuaGate.h"
#include "script/LuaLayer.h"
#include "script/ReadCfg.h"
#include "script/VM.h"
#include "world/Border.h"
#include "world/Castle.h"
#include "world/Hero.h"

namespace {

constexpr const char* BORDERS_NAME = "Continent1Borders";
constexpr int BORDERS_LOAD_FLAGS = GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES;
// Node names carry a 6-character prefix before the border's name.
constexpr std::size_t BORDER_NODE_PREFIX = 6;

// Border[name] = CBorder(), made through the Lua API so that any name is only a key; the
// new border from its table's [0].
CBorder* NewScriptBorder(lua_State* L, const std::string& name) {
  nScript::CLuaGate::GetGlobal(L, "Border");
  lua_pushstring(L, name.c_str());
  nScript::CLuaGate::GetGlobal(L, "CBorder");
  nScript::CLuaGate::Call(L, 0, 1);
  CBorder* border = CBorder::FromTable(L, -1);
  nScript::CLuaGate::SetTable(L, -3);
  lua_pop(L, 1);
  if (border == nullptr) THROW_GAME_EXCEPTION("CBorder() не создал границу \"" + name + "\"");
  return border;
}

}  // namespace

CBorderManager::CBorderManager(CCollector* collector) : CUpdateObject("CBorderManager", collector) {
  if (s_pInstance != nullptr) {
    throw CGameException("Нельзя создавать CBorderManager больше одного раза", "BorderManager", 52);
  }
  lua::DoFile(BORDERS_NAME);
  CReadCfg* cfg = CSingleton<CReadCfg>::Instance();
  const auto& castles = cfg->m_Castles.m_Castles;
  for (const auto& entry : castles) collector->AddObject(new CCastle(entry.second));

  CMO3DManager* models = CSingleton<CMO3DManager>::Instance();
  CGdlModel* model = models->Get(BORDERS_NAME, BORDERS_LOAD_FLAGS);
  try {
    lua_State* L = nScript::g_pLuaState;
    const char kReset[] = "Border = {};";
    lua::DoBuffer(kReset, static_cast<int>(sizeof(kReset) - 1));
    m_Borders.reserve(model->m_Nodes.size());
    for (const auto& node : model->m_Nodes) {
      const std::string name =
          node->m_sName.size() > BORDER_NODE_PREFIX ? node->m_sName.substr(BORDER_NODE_PREFIX) : std::string();
      const auto castle = castles.find(name);
      if (castle == castles.end()) THROW_GAME_EXCEPTION("Для границы \"" + name + "\" нет замка");
      const ST_CFG_POS& pos = castle->second.m_FirstPos;
      CBorder* border = NewScriptBorder(L, name);
      border->Init(collector, *node, CCastle::TextureOf(castle->second), D3DXVECTOR2(pos.m_fX, pos.m_fZ), name);
      m_Borders.push_back(border);
    }
  } catch (...) {
    models->Release(BORDERS_NAME);
    throw;
  }
  models->Release(BORDERS_NAME);
  m_nCurrent = 0;
  s_pInstance = this;
}

CBorderManager::~CBorderManager() noexcept(false) {
  for (CBorder* border : m_Borders) delete border;
  if (s_pInstance == this) s_pInstance = nullptr;
}

void CBorderManager::TakeHeroBorder(std::size_t index) {
  m_nCurrent = index;
  CBorder* border = m_Borders[index];
  m_sHeroBorder = border->GetBorderName();
  const int nearest = border->FindNearestPoint(CHero::Instance());
  m_sStatus = "Территория замка: " + m_sHeroBorder + " -> " + std::to_string(nearest < 0 ? 0u : unsigned(nearest));
}

void CBorderManager::AfterFixedUpdates(int /*steps*/) {
  if (m_Borders.empty()) {
    m_sHeroBorder.clear();
    m_sStatus = "Территория замка: Вне границ";
    return;
  }
  if (m_nCurrent < m_Borders.size() && m_Borders[m_nCurrent]->TestHeroIn()) {
    TakeHeroBorder(m_nCurrent);
    return;
  }
  m_sHeroBorder.clear();
  m_sStatus = "Территория замка: Вне границ";
  for (CBorder* border : m_Borders) border->ClearHeroIn();
  for (std::size_t i = 0; i < m_Borders.size(); ++i) {
    if (i != m_nCurrent && m_Borders[i]->TestHeroIn()) {
      TakeHeroBorder(i);
      return;
    }
  }
}

int CBorderManager::GetNameBorderHeroIn(lua_State* L) {
  lua_pushstring(L, s_pInstance != nullptr ? s_pInstance->m_sHeroBorder.c_str() : "");
  return 1;
}

int CBorderManager::IsHeroAvoidBorders(lua_State* L) {
  lua_pushboolean(L, s_pInstance == nullptr || s_pInstance->m_sHeroBorder.empty());
  return 1;
}
