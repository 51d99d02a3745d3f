// CWorldLevel: the world objects, made in the order of the configuration's list of kinds
// (WorldLevel.Load). Each kind adds its objects to the level (owned, or borrowed for the
// singletons) and advances the loading screen; the advances are topped up at the end so
// that the bar always reaches its end.
#include <algorithm>
#include <memory>
#include <string>

#include "core/CollisionManager.h"
#include "core/Config.h"
#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "gui/AlphaControlManager.h"
#include "gui/GUIElement.h"
#include "gui/Icon.h"
#include "gui/IconBlinker.h"
#include "gui/ScreenCroper.h"
#include "mesh/MeshObject3D.h"
#include "render/Camera.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/GroundPlane.h"
#include "render/ShadowManager.h"
#include "render/StaticObjectManager.h"
#include "render/UpdateRenderList.h"
#include "script/LuaGate.h"
#include "script/LuaLayer.h"
#include "script/ReadCfg.h"
#include "script/Table.h"
#include "script/VM.h"
#include "terrain/ButterflyManger.h"
#include "terrain/Clouds.h"
#include "terrain/Continent.h"
#include "terrain/Flares.h"
#include "terrain/Forest.h"
#include "terrain/Grass.h"
#include "terrain/GrassMap.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "terrain/QuadTree.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "terrain/TimeManager.h"
#include "terrain/TreeMassive.h"
#include "terrain/Water.h"
#include "world/Compass.h"
#include "world/GizmoContourObject.h"
#include "world/Hero.h"
#include "world/House.h"
#include "world/LoadWorldLevel.h"
#include "world/Talker.h"
#include "world/Town.h"
#include "world/TrAppearHero.h"
#include "world/WorldLevel.h"

namespace {

// The tuft layers of the instanced grass, by the names of their grass records.
constexpr const char* TUFT_RECORDS[InstancedGrass::LAYERS] = {"Grass1Tuft", "Grass2Tuft"};
// The callback entries of the heads-up icons: a click on records 0 to 4, then over and out.
constexpr int ICON_CLICK_ENTRIES[] = {1, 5, 3, 4, 2};
constexpr int ICON_OVER_ENTRY = 6;
constexpr int ICON_OUT_ENTRY = 7;
// The loading bar's length; a level whose kinds advanced it less than half way is topped up.
constexpr int LOADING_STEPS = 16;
constexpr int LOADING_TOP_UP_BELOW = 8;

// The number of WorldLevel.curContinent as it appears in file and script names.
std::string ContinentNumber() { return std::to_string(g_nCfgContinent); }

// Whether the script of that name (without ".lua") can be run.
bool ScriptExists(const std::string& name) {
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  return files != nullptr && files->Exists(name + ".lua");
}

bool IsGlobalTable(const char* name) {
  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, name);
  const bool table = lua_type(L, -1) == LUA_TTABLE;
  lua_pop(L, 1);
  return table;
}

}  // namespace

int CWorldLevel::TownAdvancesAfter(int index, int count) {
  const int step = count / 8;
  if (count <= 0 || index < 0 || index >= count) return 0;
  // The screen advances when the entry's index is one of q, 2q, ... 8q (all 0 for fewer
  // than 8 entries: then once, after the first).
  if (step == 0) return index == 0 ? 2 : 0;
  return index % step == 0 && index / step >= 1 && index / step <= 8 ? 2 : 0;
}

bool CWorldLevel::WantsHeroAppearance(const std::vector<std::string>& kinds, E_HERO_TYPE heroType, bool newGame) {
  return !kinds.empty() && kinds.front() == "showbeginhero" && heroType == Warrior && newGame;
}

void CWorldLevel::CreateObjects(LoadWorldLevel& loadingScreen, E_HERO_TYPE heroType) {
  // 1. The NPCs' mouse events; the overlay list (the level deletes it); the settings.
  JoinNpcEvents(true);
  if (m_pOverlayList == nullptr) m_pOverlayList = new UpdateRenderList();
  CConfig* settings = CSingleton<CConfig>::Instance();
  CReadCfg* config = CSingleton<CReadCfg>::Instance();
  const std::vector<std::string>& kinds = config->m_Classes.m_Names;
  const bool wantsForest = std::find(kinds.begin(), kinds.end(), "forest") != kinds.end();

  int advanced = 0;
  auto advance = [&loadingScreen, &advanced](int n) {
    advanced += n;
    loadingScreen.Advance(n);
  };
  CSun* sun = nullptr;

  // 2. The kinds in the configuration's order.
  for (const std::string& kind : kinds) {
    if (kind == "sky") {
      CSky* sky = CSingleton<CSky>::Instance();
      AddObjectNotOwned(sky);
      m_Reflection.push_back(sky);
    } else if (kind == "sun") {
      sun = CSingleton<CSun>::Instance();
      AddObjectNotOwned(sun);
    } else if (kind == "clouds") {
      CClouds* clouds = CSingleton<CClouds>::Instance();
      AddObjectNotOwned(clouds);
      m_Reflection.push_back(clouds);
    } else if (kind == "continent") {
      CreateContinent(sun, wantsForest);
      advance(1);
    } else if (kind == "shadows") {
      if (m_pShadowManager != nullptr && m_pShadowManager->m_pCollector != this) AddObjectNotOwned(m_pShadowManager);
    } else if (kind == "hero") {
      CreateWalkMarker();
      InitHeroArmy(heroType);
      advance(1);
    } else if (kind == "objects") {
      CreatePlacedMeshes(config->m_Objects);
      advance(1);
    } else if (kind == "houses") {
      advanced += CreateHouses(loadingScreen);
    } else if (kind == "grass") {
      if (m_Grass.empty()) CreateGrass(settings->m_bGrass != 0);
      advance(1);
    } else if (kind == "forest") {
      if (m_pForest != nullptr && m_pForest->m_pCollector != this) AddObject(m_pForest);
    } else if (kind == "trees") {
      if (m_pForest != nullptr && !m_pForest->IsFinished()) {
        for (const ST_CFG_TREE& tree : config->m_Trees.m_Trees) m_pForest->AddTree(tree.m_sName, tree.m_Pos, tree.m_fValue);
      }
    } else if (kind == "water") {
      CreateWater(config->m_Water);
      advance(2);
    } else if (kind == "flares") {
      if (sun != nullptr) AddObject(new CFlares(sun));
      if (m_pSecondGeneralList != nullptr && m_pSecondGeneralList->m_pCollector != this)
        AddObjectNotOwned(m_pSecondGeneralList);
    } else if (kind == "icons") {
      CreateHud();
    } else if (kind == "enemies") {
      if (m_pUnitList == nullptr) m_pUnitList = new UpdateRenderList();
      CreateArmies();
      advance(3);
    }
    // "npc" and any other name: nothing.
  }
  // What a kind made for a later one that the list does not hold still belongs to the
  // level: nothing is left without an owner.
  if (m_pUnitList != nullptr && m_pUnitList->m_pCollector != this) AddObject(m_pUnitList);
  if (m_pStaticObjects != nullptr && m_pStaticObjects->m_pCollector != this) {
    m_pStaticObjects->GetCells().Finish();
    AddObject(m_pStaticObjects);
  }
  if (m_pForest != nullptr && m_pForest->m_pCollector != this) AddObject(m_pForest);
  // The time of day chose its keyframe before the sky and the clouds were made: they get
  // its textures now, not at the next keyframe (until then the sky would draw black).
  if (nTime::TimeManager* time = CSingleton<nTime::TimeManager>::m_instance) time->HandOutTextures();

  // 3. The forest's trees are complete; the player's tree distances replace the effect's.
  if (m_pForest != nullptr && !m_pForest->IsFinished()) {
    m_pForest->FinishAdding();
    if (settings->m_fTreeDist[0] > 1.0f && m_pForest->GetMassive() != nullptr)
      m_pForest->GetMassive()->SetDistances(settings->m_fTreeDist);
  }

  // 4. The bar reaches its end.
  if (advanced < LOADING_TOP_UP_BELOW) loadingScreen.Advance(LOADING_STEPS - advanced);

  // 5. The options screen's switches.
  ApplyCreationOptions();
}

void CWorldLevel::CreateContinent(CSun* sun, bool wantsForest) {
  if (m_pContinent != nullptr) return;
  const std::string name = ContinentName(static_cast<unsigned>(std::max(g_nCfgContinent, 0)), IsWorldEditorEnabled());
  m_pContinent = new CContinent(this, m_pShadowManager, name);
  AddObject(m_pContinent);

  // The collision grid over the continent's terrain.
  if (const CQuadTree* tree = m_pContinent->GetQuadTree()) {
    const float width = tree->m_fMaxX - tree->m_fMinX;
    const float depth = tree->m_fMaxZ - tree->m_fMinZ;
    if (width > 0.0f && depth > 0.0f) {
      const auto columns = static_cast<unsigned>(std::max(1, TruncateToInt(width / depth * 1000.0f)));
      CSingleton<NCollisionDetection::CollisionManager>::Instance()->Init(tree->m_fMaxZ, tree->m_fMinX, width, depth,
                                                                          columns, 1000, 20);
    }
  }
  CSingleton<CCamera>::Instance()->AddCollider();
  if (m_pShadowManager != nullptr) m_pShadowManager->InitCells();
  m_pStaticObjects = new StaticObjectManager();
  if (sun != nullptr) m_Reflection.push_back(sun);
  m_Reflection.push_back(m_pContinent);
  if (wantsForest && m_pForest == nullptr) {
    const CReadCfg* config = CSingleton<CReadCfg>::Instance();
    m_pForest = new NForest::Forest(config->m_TreesProperties, config->m_Forest);
  }
}

void CWorldLevel::CreatePlacedMeshes(const KWObjects& records) {
  // The configuration's Load leaves these keyword-file records empty; a level whose records
  // were filled otherwise places them here.
  for (const ST_CFG_OBJECT& record : records.m_Objects) {
    auto* mesh = new CMeshObject3D(record.m_sName, record.m_sText, 1);
    AddObject(mesh);
    // A record without a height stands on the ground.
    if (record.m_Pos.m_bNoHeight)
      mesh->SetGroundPosition(record.m_Pos.m_fX, record.m_Pos.m_fZ);
    else
      mesh->SetPosition(D3DXVECTOR3(record.m_Pos.m_fX, record.m_Pos.m_fY, record.m_Pos.m_fZ));
    mesh->m_vRotation.y = record.m_fValue;
    mesh->m_bRotationDirty = true;
    m_Reflection.push_back(mesh);
  }
}

void CWorldLevel::CreateWalkMarker() {
  if (m_pWalkMarker != nullptr) return;
  auto marker = std::make_unique<CGroundPlane>();
  marker->LoadEffect("glow", false);
  marker->Build(marker->GetEffect(), 2, 2, true);
  marker->SetScale(D3DXVECTOR3(2.0f, 1.0f, 2.0f));
  // The marker is never shown: a content without its picture still loads the level.
  const std::string picture = "a_51_1.0_UnitsActionCircleMove";
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  if (files != nullptr && (files->Exists(picture) || files->Exists(picture + ".dds") || files->Exists(picture + ".tga")))
    marker->LoadTexture(picture, 0);
  marker->Hide();
  m_pWalkMarker = marker.release();
  AddObject(m_pWalkMarker);
}

int CWorldLevel::CreateHouses(LoadWorldLevel& loadingScreen) {
  int advanced = 0;
  if (m_pUnitList == nullptr) m_pUnitList = new UpdateRenderList();
  if (m_pTowns == nullptr) m_pTowns = new UpdateRenderList();
  const std::string townsScript = "Continent" + ContinentNumber() + "Towns";
  if (ScriptExists(townsScript)) nScript::VM::Instance()->DoFile(townsScript.c_str());
  House::ST_WORLD_CONTEXT context;
  context.m_pControls = m_p3DControls;
  context.m_pForest = m_pForest;
  context.m_pUnitList = m_pUnitList;
  context.m_pReflection = &m_Reflection;
  context.m_pLevelCollector = this;
  context.m_pOverlay = m_pOverlayList;
  context.m_pStaticObjects = m_pStaticObjects;
  House::SetWorldContext(context);
  loadingScreen.Advance(1);
  ++advanced;

  // The towns of the global table Town, in the table's order.
  if (IsGlobalTable("Town")) {
    const nScript::Table towns("Town");
    lua_State* L = nScript::g_pLuaState;
    int count = 0;
    towns.PushValue();
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      ++count;
      lua_pop(L, 1);
    }
    int index = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // Only string keys name a town; the key is copied, never converted in place (which
      // would break the walk).
      if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
        const std::string name = lua_tostring(L, -2);
        const nScript::Table entry(-1);
        CreateTown(name, entry);
      }
      lua_pop(L, 1);
      const int n = TownAdvancesAfter(index++, count);
      if (n > 0) {
        loadingScreen.Advance(n);
        advanced += n;
      }
    }
    lua_pop(L, 1);
    // The editor keeps the table: it edits it and the scripts save it.
    if (!IsWorldEditorEnabled()) {
      lua_pushnil(L);
      nScript::CLuaGate::SetGlobal(L, "Town");
    }
  }
  if (IsWorldEditorEnabled()) {
    // The towns are drawn and updated with the level (the level deletes the list itself,
    // last); loading selected each new object in turn: nothing stays selected.
    if (m_pTowns->m_pCollector != this) AddObjectNotOwned(m_pTowns);
    CHostSlot<IEditorHost>::Get().Select(nullptr);
  }

  if (m_pStaticObjects != nullptr && m_pStaticObjects->m_pCollector != this) AddObject(m_pStaticObjects);
  loadingScreen.Advance(1);
  ++advanced;
  if (m_pStaticObjects != nullptr) {
    m_pStaticObjects->GetCells().Finish();
    // The scenery's shadows are drawn with the continent's static shadows.
    if (m_pShadowManager != nullptr) {
      for (CRenderObject3D* object : m_pStaticObjects->GetCells().GetAllObjects())
        if (auto* scenery = dynamic_cast<GizmoContourObject*>(object)) m_pShadowManager->AddStaticCaster(scenery);
    }
  }
  loadingScreen.Advance(1);
  ++advanced;
  return advanced;
}

std::string CWorldLevel::ContinentName(unsigned continent, bool editor) {
  return "Continent" + std::to_string(continent) + (editor ? "Edit" : "");
}

void CWorldLevel::CreateTown(const std::string& name, const nScript::Table& table) {
  if (m_pTowns == nullptr) m_pTowns = new UpdateRenderList();
  auto* town = new Town(name, table);
  m_pTowns->AddObject(town);
  if (!IsWorldEditorEnabled()) return;
  // The editor's town list gets it, and the editor has it selected.
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->AddTown(name, town);
  CHostSlot<IEditorHost>::Get().Select(town);
}

void CWorldLevel::DeleteTown(Town* town) {
  if (m_pTowns == nullptr || town == nullptr) return;
  m_pTowns->DetachObject(town);
  // The editor's window keeps no item that points at the town or at one of its houses.
  if (iEditorDialog* dialog = GetEditorDialog()) {
    dialog->RemoveTown(town->GetName());
    dialog->ForgetData(town);
    for (CRenderObject3D* child : town->GetChildren()) dialog->ForgetData(child);
  }
  delete town;
}

void CWorldLevel::CreateGrass(bool grassOn) {
  const std::string continent = "Continent" + ContinentNumber();
  CSingleton<CGrassMap>::Instance()->Build(continent + "GrassMap.dat", "mask" + continent + "GrassPresence.bmp");
  auto tufts = std::make_unique<InstancedGrass>();
  int tuftLayers = 0;
  for (const ST_CFG_GRASS& record : CSingleton<CReadCfg>::Instance()->m_Grass.m_Grasses) {
    const int layer = record.m_sName == TUFT_RECORDS[0] ? 0 : record.m_sName == TUFT_RECORDS[1] ? 1 : -1;
    if (layer >= 0) {
      if (tuftLayers >= InstancedGrass::LAYERS) continue;
      tufts->SetTuftName(tuftLayers, record.m_sName);
      tufts->SetTuftTexture(tuftLayers, record.m_sTexture);
      tufts->SetEffectName(record.m_sEffect);
      tufts->SetFadeDistance(tuftLayers, KWGrass::TuftFadeDistance(record));
      if (++tuftLayers == InstancedGrass::LAYERS) {
        tufts->CreateLayers();
        tufts->SetEnabled(grassOn);
        m_pInstancedGrass = tufts.release();
        AddObject(m_pInstancedGrass);
      }
      continue;
    }
    auto* grass = new CGrass(record.m_sName, record.m_sColorMap, record.m_nGridCount, record.m_nSecondCount,
                             record.m_fRadiusFactor);
    AddObject(grass);
    if (grassOn) grass->LoadNodes();
    grass->m_bEnabled = grassOn;
    grass->LoadTexture(record.m_sTexture, 0);
    grass->LoadEffect(record.m_sEffect, true);
    m_Grass.push_back(grass);
  }
  m_pButterflies = new CButterflyManger("Butterfly");
  AddObject(m_pButterflies);
}

void CWorldLevel::CreateWater(const KWWater& records) {
  if (m_pWater != nullptr) return;
  // The record of the current continent (continents count from 1).
  const long index = static_cast<long>(g_nCfgContinent) - 1;
  if (index < 0 || static_cast<std::size_t>(index) >= records.m_Waters.size())
    THROW_GAME_EXCEPTION("WorldLevel.Water has no record of Continent" + ContinentNumber());
  const ST_CFG_WATER& record = records.m_Waters[static_cast<std::size_t>(index)];
  m_pWater = new CWater(record.m_sName, record.m_nReflectionSize, this, &m_Reflection);
  AddObject(m_pWater);
  const D3DXVECTOR3 previous = m_pWater->m_vPosition;
  m_pWater->SetPosition(D3DXVECTOR3(record.m_fValues[0], record.m_fValues[1], record.m_fValues[2]));
  m_pWater->m_vPreviousPosition = previous;
  m_pWater->m_vRotation.y = record.m_fValues[3];
  m_pWater->m_bRotationDirty = true;
}

void CWorldLevel::CreateHud() {
  if (m_pUnitList != nullptr && m_pUnitList->m_pCollector != this) AddObject(m_pUnitList);
  if (m_pOverlayList != nullptr && m_pOverlayList->m_pCollector != this) AddObjectNotOwned(m_pOverlayList);
  // The appearance lends its figure to the owner scene already: a second entry in the list
  // would outlive the figure when the appearance deletes it.
  if (TrAppearHero* appearance = TrAppearHero::s_pCurrent) {
    CRenderObject* figure = appearance->GetFigure();
    if (figure != nullptr && figure->m_pCollector == nullptr) AddObjectNotOwned(figure);
  }
  // The compass opens the heads-up display: the world's objects stay in front of it.
  if (m_pCompass == nullptr) {
    m_pCompass = new CCompass();
    AddObject(m_pCompass);
  }
  if (IsGlobalTable("GUIScene") && nScript::Table("GUIScene").GetType("WorldLevel") == LUA_TTABLE) {
    const nScript::Table hud = nScript::Table("GUIScene").GetTable("WorldLevel");
    hud.SetObject("scene", this);
    // The bar's pictures and buttons belong to the level: it draws them over the map, passes
    // them the mouse and deletes them with itself.
    nGUI::iGUIElement::s_pHostScene = this;
    try {
      if (hud.IsFunction("Load")) hud.GetFunction("Load").Call(0);
    } catch (...) {
      nGUI::iGUIElement::s_pHostScene = nullptr;
      throw;
    }
    nGUI::iGUIElement::s_pHostScene = nullptr;
  }
  if (m_pTalker != nullptr && m_pTalker->GetCroper() != nullptr && m_pTalker->GetCroper()->m_pCollector != this)
    AddObject(m_pTalker->GetCroper());
}

void CWorldLevel::AddUnderHud(CUpdateObject* object) {
  AddObject(object);
  if (m_pCompass != nullptr) MoveBefore(object, m_pCompass);
}

void CWorldLevel::ApplyCreationOptions() {
  if (!IsGlobalTable("GUIScene")) return;
  const nScript::Table gui("GUIScene");
  if (gui.GetType("Options") != LUA_TTABLE || gui.GetTable("Options").GetType("Param") != LUA_TTABLE) return;
  const nScript::Table param = gui.GetTable("Options").GetTable("Param");
  // A switch the table does not hold stays as it is.
  const auto on = [&param](const char* name, bool current) {
    return param.GetType(name) != LUA_TNIL ? param.GetBool(name) : current;
  };
  if (m_pShadowManager != nullptr) {
    m_pShadowManager->SetStaticShadows(on("Shadow", m_pShadowManager->AreStaticShadowsOn()));
    m_pShadowManager->SetUnitShadows(on("Shadow_Units", m_pShadowManager->AreUnitShadowsOn()));
  }
  if (m_pWater != nullptr) m_pWater->SetReflection(on("Reflection", m_pWater->IsReflectionOn()));
  if (param.GetType("Grass") != LUA_TNIL && !param.GetBool("Grass")) {
    for (CGrass* grass : m_Grass) grass->m_bEnabled = false;
    if (m_pInstancedGrass != nullptr) m_pInstancedGrass->SetEnabled(false);
    if (m_pButterflies != nullptr) m_pButterflies->SetEnabled(false);
  }
}

void CWorldLevel::InitHeroArmy(E_HERO_TYPE heroType) {
  StaticInit(heroType);
  if (auto* reflection = dynamic_cast<CReflRenderObject*>(m_pHero)) m_Reflection.push_back(reflection);
  if (IsGlobalTable("HeroArmy") && nScript::Table("HeroArmy").IsFunction("Init"))
    nScript::Table("HeroArmy").GetFunction("Init").CallUnbound(0);
  const CReadCfg* config = CSingleton<CReadCfg>::m_instance;
  if (config != nullptr && WantsHeroAppearance(config->m_Classes.m_Names, heroType, s_bNewGame)) {
    new TrAppearHero();  // the triggers manager owns it; it publishes itself
  } else if (m_pHero != nullptr) {
    m_pHero->Show();
  }
}

void CWorldLevel::CreateArmies() {
  // The armies are made by the script; the shared unit list is theirs.
  if (ScriptExists("WorldArmy")) nScript::VM::Instance()->DoFile("WorldArmy");
}

void CWorldLevel::CreateHudIcons() {
  auto* controls = new CAlphaControlManager();
  AddObject(controls);
  const std::vector<ST_CFG_NAMED4>& icons = CSingleton<CReadCfg>::Instance()->m_Icons.m_Icons;
  // Every record but the last two is an icon.
  for (std::size_t i = 0; i + 2 < icons.size(); ++i) {
    const ST_CFG_NAMED4& record = icons[i];
    auto* icon = new CIcon(this, record.m_sName);
    icon->SetPosition(record.m_fValues[0], record.m_fValues[1]);
    icon->SetSize(record.m_fValues[2], record.m_fValues[3]);
    if (i < std::size(ICON_CLICK_ENTRIES)) icon->m_nClickId = ICON_CLICK_ENTRIES[i];
    icon->m_nEnterId = ICON_OVER_ENTRY;
    icon->m_nLeaveId = ICON_OUT_ENTRY;
    controls->Add(icon);
    AddObject(icon);
    if (IconBlinker* blinker = IconBlinker::m_instance) blinker->Add(record.m_sName, icon);
  }
}
