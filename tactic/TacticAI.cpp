// The turn engine: construction, destruction, the per-frame update, the blink and the
// opening flight around the field.
#include "tactic/TacticAI.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/Input.h"
#include "gui/CollectorEnable.h"
#include "gui/Cursor.h"
#include "render/Camera.h"
#include "render/DistanceTransparency.h"
#include "render/CameraInterpolator.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "render/UpdateRenderList.h"
#include "render/Effect.h"
#include "mesh/ParticleSystem.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "tactic/BattleCalculation.h"
#include "tactic/GexField.h"
#include "tactic/MovingTroop.h"
#include "tactic/PlacingTroop.h"
#include "tactic/Standard.h"
#include "tactic/StandardList.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/ViewMovePoint.h"
#include "tactic/TimeLine.h"
#include "tactic/WidthFind.h"
#include "tactic/iSpell.h"
#include "terrain/MapHeight.h"
#include "world/Hero.h"

const char* const CTacticAI::s_cursorNames[CP_COUNT] = {"Default", "Use",           "Move",      "MoveInactive",
                                                        "Attack",  "AttackInactive", "CastSpell", "CastSpellInactive"};

namespace {

// The global table of that name; an empty handle when the global is not a table.
nScript::Table GlobalTable(const char* name) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return nScript::Table();
  nScript::CLuaGate::GetGlobal(L, name);
  const bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  return isTable ? nScript::Table(name) : nScript::Table();
}

// t[key] when it is a table, else an empty handle.
nScript::Table SubTable(const nScript::Table& t, const char* key) {
  if (t.IsEmpty() || t.GetType(key) != LUA_TTABLE) return nScript::Table();
  return t.GetTable(key);
}

std::string TextOf(const nScript::Table& texts, const char* key) {
  if (texts.IsEmpty()) return key;
  const int type = texts.GetType(key);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? texts.GetString(key) : std::string(key);
}

// The key code of Input[key]; 0 when it is missing or not a key name.
std::uint8_t KeyOf(const nScript::Table& input, const char* key) {
  if (input.IsEmpty() || input.GetType(key) != LUA_TSTRING) return 0;
  return CInput::KeyNameToCode(input.GetString(key));
}

}  // namespace

// --- Construction -------------------------------------------------------------------------

CTacticAI::CTacticAI(nScript::Table& enemyArmy, CContinent* continent, CTacticLevel* level, float x, float y, float z,
                     StandardList* standards)
    : m_bBattle(true) {
  const nScript::Table input = GlobalTable("Input");
  m_bWaitKey = KeyOf(input, "Wait");
  m_bSkipKey = KeyOf(input, "Skip");

  m_fCentreX = x;
  m_fCentreY = y;
  m_fCentreZ = z;
  m_pField = CSingleton<CGexField>::m_instance;
  if (m_pField == nullptr) THROW_GAME_EXCEPTION("CTacticAI: the battle has no hex field");
  m_fRadiusSq = m_pField->GetRadius() * m_pField->GetRadius();
  m_pLevel = level;
  m_pContinent = continent;

  MakeTroops();
  MakeBanner();
  if (m_nHeroTroops > 0 && !HeroTroop(0).m_live.IsEmpty()) m_pHeroCreature = HeroTroop(0).m_live[0];

  nScript::Table enemyTroops = SubTable(GlobalTable("TacticLevel"), "EnemyArmyTroops");
  CPlacingTroop placing({m_heroTroops.get(), m_nHeroTroops}, {m_enemyTroops.get(), m_nEnemyTroops});

  m_pInput = CSingleton<CInput>::m_instance;
  m_pCursor = CSingleton<CCursor>::m_instance;
  m_pCamera = CSingleton<CCamera>::m_instance;
  m_pMapHeight = CSingleton<CMapHeight>::m_instance;

  StartTurns();
  ShowArrivals();
  MakeStandards(enemyArmy, standards);
  if (m_pCurrentTroop != nullptr) m_pCurrentTroop->MakeCurrentInfoTable();

  m_pMovingTroop = CSingleton<CMovingTroop>::Instance();
  m_pMovingTroop->Init();

  if (m_pCursor != nullptr) {
    for (int i = 0; i < CP_COUNT; ++i) m_pCursorPictures[i] = new CCursorTexture(s_cursorNames[i]);
    ShowCursor(CP_DEFAULT);
  }
  MakeUnitInfoScreen();

  m_nClickAction = CA_NOTHING;
  m_bSpellPending = false;
  m_pHoveredCreature = nullptr;
  if (m_pLevel != nullptr) m_pLevel->MakeCurrentScene();
  m_fBlinkLevel = 1.0f;
  m_nCycle = 1;
  m_pHoverTroop = nullptr;
  m_fBlinkHold = 500.0f;

  StartOpening();
  m_fHoverDelay = 500.0f;
  m_bTeleportMode = false;
  m_bTeleportFirstStep = true;
}

CTacticAI::CTacticAI() { m_secondList.Push(nullptr); }

CTacticAI::CTacticAI(nScript::TableGet& /*args*/) : CTacticAI() {}

void CTacticAI::MakeTroops() {
  const nScript::Table level = GlobalTable("TacticLevel");
  if (level.IsEmpty()) THROW_GAME_EXCEPTION("CTacticAI: the Lua table TacticLevel is missing");
  CUsualCollector* collector = m_pLevel;
  const char* const names[2] = {"HeroArmyTroops", "EnemyArmyTroops"};
  for (int side = 0; side < 2; ++side) {
    const nScript::Table army = SubTable(level, names[side]);
    if (army.IsEmpty()) THROW_GAME_EXCEPTION(std::string("CTacticAI: TacticLevel.") + names[side] + " is not a table");
    const int count = army.GetSize();
    // The troops' target flags have one place per troop of a side.
    if (count > CTacticTroop::MAX_TROOPS)
      THROW_GAME_EXCEPTION(std::string("CTacticAI: TacticLevel.") + names[side] + " holds more than 11 troops");
    auto troops = std::make_unique<CTacticTroop[]>(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
      if (army.GetType(k) != LUA_TTABLE)
        THROW_GAME_EXCEPTION(std::string("CTacticAI: TacticLevel.") + names[side] + "[" + std::to_string(k) +
                             "] is not a table");
      nScript::Table entry = army.GetTable(k);
      CTacticTroop& troop = troops[static_cast<std::size_t>(k - 1)];
      troop.Init(entry, k - 1, side);
      if (collector != nullptr)
        for (CTacticCreature* creature : troop.m_live) collector->AddObject(creature);
      if (side == 0 && troop.m_live.IsEmpty()) troop.m_fWeight = CTacticTroop::WIPED_OUT_WEIGHT;
    }
    if (side == 0) {
      m_heroTroops = std::move(troops);
      m_nHeroTroops = count;
    } else {
      m_enemyTroops = std::move(troops);
      m_nEnemyTroops = count;
    }
  }
}

void CTacticAI::StartTurns() {
  if (m_pField == nullptr) m_pField = CSingleton<CGexField>::m_instance;
  if (m_pField != nullptr && m_pPathFinder == nullptr) m_pPathFinder = std::make_unique<CWidthFind>(m_pField);
  if (m_secondList.IsEmpty()) m_secondList.Push(nullptr);
  m_nSecondListPos = 0;
  m_bSecondListWait = false;

  RecordArmiesAtPlacing();
  SortTurnOrder();
  m_nPhase = TP_OPENING;

  // The targets of the first troop.
  if (m_pCurrentTroop != nullptr) {
    if (m_pCurrentTroop->GetSide() == 0) {
      UpdateAllTargets();
    } else if (m_pCurrentTroop->GetSide() == 1) {
      m_pCurrentTroop->UpdateTargets(true, true);
    }
    if (m_pCurrentTroop->m_bRanged && m_pCurrentTroop->GetSide() == 0) m_bMayShoot = IsFreeOfEnemies(m_pCurrentTroop);
  }

  std::size_t creatures = 0;
  for (int i = 0; i < GetTotalTroopCount(); ++i) creatures += TroopAt(i)->m_live.GetCount();
  m_creaturePicks = CSimpleStack<ST_INFO_SORT<CTacticCreature*, float>>(creatures);
  m_standardPicks = CSimpleStack<ST_INFO_SORT<CStandard*, float>>(creatures);

  // The battle screen.
  const nScript::Table gui = GlobalTable("GUIScene");
  m_screenTable = SubTable(gui, "TacticLevel");
  if (!m_screenTable.IsEmpty()) {
    m_screenTable.SetBool("_IsWaitMove", false);
    m_screenTable.SetBool("isEnemyTurn", false);
    if (m_screenTable.IsFunction("Update")) m_screenUpdate = m_screenTable.GetFunction("Update");
    if (m_screenTable.IsFunction("NextTroop")) m_screenNextTroop = m_screenTable.GetFunction("NextTroop");
  }
  if (nScript::g_pLuaState != nullptr) m_infoTable = nScript::Table(nScript::Table::ECreate::New);
  m_pInfoCreature = nullptr;
}

void CTacticAI::ShowArrivals() {
  UpdateRenderList* list = CTacticLevel::s_pBattleRenderList;
  if (list == nullptr) return;
  for (int i = 1; i < m_nHeroTroops; ++i) {
    CTacticTroop& troop = HeroTroop(i);
    if (troop.m_live.IsEmpty()) continue;
    auto* system = new NParticleSystem::CParticleSystem(std::string(), nullptr, false);
    try {
      system->LoadFromFile("UnitsAppearance.psp");
    } catch (...) {
      delete system;
      throw;
    }
    system->SetPosition(troop.m_live[0]->m_vPosition);
    system->SetUpdateDistanceSq(15000.0f * 15000.0f);
    system->Start(0, 0.0f);
    list->AddObject(system);
  }
}

void CTacticAI::StartOpening() {
  const nScript::Table fly = GlobalTable("FlyCameraBeforeBattle");
  const float speed = fly.IsEmpty() ? 0.0f : fly.GetNumber("Speed", 0.0f);
  // A speed that is not above 0 (or no number) would never end the flight: no opening.
  if (!(speed > 0.0f) || !std::isfinite(speed)) {
    m_fFlySpeed = 0.0f;
    m_fFlyTime = 0.0f;
  } else {
    m_fFlySpeed = speed / 1000.0f;
    m_fFlyTime = 270.0f / m_fFlySpeed;
  }
  if (m_pCamera == nullptr || fly.IsEmpty()) return;
  const float height = m_pMapHeight != nullptr ? m_pMapHeight->GetHeight(m_fCentreX, m_fCentreZ) : m_fCentreY;
  m_pCamera->SetOrbit(D3DXVECTOR3(m_fCentreX, height, m_fCentreZ),
                      D3DXVECTOR3(fly.GetNumber("x", 0.0f), fly.GetNumber("y", 0.0f), 0.0f),
                      fly.GetNumber("dist", 50.0f));
}

void CTacticAI::MakeBanner() {
  // The banner needs the fonts of a text manager; a battle without one shows none.
  if (CTextManager::GetCurrent() == nullptr) return;
  m_pBanner = std::make_unique<CRenderString>(3.0f, 23.0f, 20.0f, std::string(), "fCenturyGothic", 'l', 1,
                                              "colorWhiteBlue.tga", 1.0f, false, false);
}

void CTacticAI::MakeUnitInfoScreen() {
  // The screen is built from its script; a battle without a level (tests) has none.
  if (m_pLevel == nullptr || nScript::g_pLuaState == nullptr) return;
  m_pUnitInfoScene = new GUIScene(0);
  m_pUnitInfoScene->Load("UnitInfo", nScript::Table(nScript::Table::ECreate::New), false);
}

// --- Destruction --------------------------------------------------------------------------

CTacticAI::~CTacticAI() noexcept(false) {
  // A spell chosen but not cast is still ours (a cast one belongs to itself or its troop).
  delete m_pPendingSpell;
  m_pPendingSpell = nullptr;
  // The banners outlive the troops they follow (their list goes after the engine).
  for (CStandard* standard : m_standards) standard->ForgetTroop();
  m_standards.clear();
  m_pBanner.reset();
  for (auto& picture : m_pCursorPictures) picture = nullptr;
  if (m_bBattle) {
    // The hero earns a fifth of the battle's score in gold.
    if (CBattleCalculation* calculation = CSingleton<CBattleCalculation>::m_instance)
      if (CHero::Exists() && calculation->m_nScore > 0)
        CHero::Instance()->AddGold(static_cast<int>(static_cast<unsigned>(calculation->m_nScore) / 5u));
    // Every battle starts with fresh planners.
    if (CSingleton<CMovingTroop>::m_instance == m_pMovingTroop) KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
  }
  m_pMovingTroop = nullptr;
  m_screenTable = nScript::Table();
  m_screenUpdate = nScript::Function();
  m_screenNextTroop = nScript::Function();
  m_infoTable = nScript::Table();
  m_teleportTable = nScript::Table();
  m_pUnitInfoScene = nullptr;
  // The teleport particles belong to the level's render list, which deletes them.
  m_pTeleportEffects = nullptr;
  if (m_pTeleportGlow != nullptr) {
    if (ViewMovePoint* marks = ViewMovePoint::Instance(); marks != nullptr && marks->GetEffect() == m_pTeleportGlow)
      marks->SetEffect(nullptr);
    m_pTeleportGlow->Release();
    m_pTeleportGlow = nullptr;
  }
}

void CTacticAI::Push() { CLuaClass<CTacticAI>::Push(this); }

void RegisterTacticAIClass() { CLuaClass<CTacticAI>::Register("GUISceneClass"); }


// --- The frame ----------------------------------------------------------------------------

void CTacticAI::UpdateBlink(float elapsedMs) {
  if (m_fBlinkLevel != 0.0f) {
    m_fBlinkLevel -= elapsedMs / 500.0f;
    if (m_fBlinkLevel < 0.0f) {
      m_fBlinkLevel = 0.0f;
      m_fBlinkHold = 500.0f;
    }
  } else {
    m_fBlinkHold -= elapsedMs;
    if (m_fBlinkHold < 0.0f) m_fBlinkLevel = 1.0f;
  }
  s_fBlinkFactor = m_fBlinkLevel;
}

void CTacticAI::RestartBlink() {
  m_fBlinkLevel = 1.0f;
  m_fBlinkHold = 500.0f;
}

void CTacticAI::Update(float elapsedMs) {
  UpdateBlink(elapsedMs);
  CUpdateObject::Update(elapsedMs);
  ShowCursor(CP_DEFAULT);

  CUsualCollector* gui = m_pLevel != nullptr ? &m_pLevel->m_SecondCollector : nullptr;
  switch (m_nPhase) {
    case TP_PLAYER_TURN: {
      if (gui != nullptr) CCollectorEnable::EnableAll(*gui);
      if (m_screenUpdate.m_nRef > 0) m_screenUpdate.Call(0);
      GUIScene* infoBefore = m_pLevel != nullptr ? m_pLevel->m_pInfoScreen : nullptr;
      ProcessPlayerInput();
      if (!m_bTeleportMode || m_bTeleportFirstStep) {
        ViewMovePoint* marks = ViewMovePoint::Instance();
        if (m_pHoveredCreature != nullptr && m_pHoveredCreature->GetTroop() != m_pCurrentTroop) {
          m_fHoverDelay -= elapsedMs;
          if (m_fHoverDelay <= 0.0f && marks != nullptr) marks->ShowTroopMoves(m_pHoveredCreature->GetTroop());
        } else {
          if (marks != nullptr) marks->ShowTroopMoves(nullptr);
          m_fHoverDelay = 500.0f;
        }
      }
      GUIScene* infoAfter = m_pLevel != nullptr ? m_pLevel->m_pInfoScreen : nullptr;
      if (infoBefore != nullptr && infoAfter == nullptr) {
        nScript::Table screen;
        infoBefore->GetScriptTable(screen);
        if (!screen.IsEmpty() && screen.IsFunction("Hide")) screen.GetFunction("Hide").Call(0);
        m_pInfoCreature = nullptr;
      }
      return;  // the player's phase leaves the GUI enabled
    }
    case TP_ENEMY_TURN:
      EnemyTurn();
      break;
    case TP_FORCED_ATTACK:
      ForcedAttack();
      break;
    case TP_PLAYER_SPELL:
    case TP_ENEMY_SPELL:
      if (m_pCurrentTroop != nullptr && m_pCurrentTroop->IsIdle() &&
          (m_pSpellTargetCreature == nullptr || m_pSpellTargetCreature->GetTroop() == nullptr ||
           m_pSpellTargetCreature->GetTroop()->IsIdle())) {
        // The spell belongs to its troop or has ended itself: forget it, do not delete it.
        m_pPendingSpell = nullptr;
        m_bSpellPending = false;
        NextTroop();
      }
      break;
    case TP_VICTORY:
      // The level's victory opens its end screen: called once, not every frame after.
      if (!m_bVictoryCalled &&
          (m_pHeroCreature == nullptr || !m_pHeroCreature->IsBusy() || m_pHeroCreature->GetLiveHealth() <= 0)) {
        ShowCursor(CP_DEFAULT);
        FollowMouse();
        m_bVictoryCalled = true;
        if (m_pLevel != nullptr) m_pLevel->Victory();
      }
      break;
    case TP_OPENING:
      UpdateOpening(elapsedMs);
      break;
    case TP_TROOP_SPELLS:
      if (m_pCurrentTroop != nullptr && m_pCurrentTroop->IsIdle()) ApplyTroopSpells();
      break;
    case TP_PLAYER_MOVE:
    case TP_PLAYER_ATTACK:
    case TP_ENEMY_MOVE:
    case TP_ENEMY_ATTACK:
    case TP_FORCED_MOVE:
    case TP_FORCED_ATTACK_MOVE:
      if (m_pMovingTroop == nullptr || m_pMovingTroop->IsFinished()) NextTroop();
      break;
    default:
      break;
  }
  if (gui != nullptr) CCollectorEnable::DisableAll(*gui);
}

void CTacticAI::UpdateOpening(float elapsedMs) {
  m_fFlyTime -= elapsedMs;
  if (m_fFlyTime >= 0.0f) {
    if (m_pCamera != nullptr) {
      D3DXVECTOR3 rotation = *m_pCamera->GetRotation();
      rotation.y -= m_fFlySpeed * elapsedMs;
      m_pCamera->SetOrbit(*m_pCamera->GetTarget(), rotation, m_pCamera->m_fDistance);
    }
    return;
  }
  if (m_pCurrentTroop == nullptr) return;
  switch (m_pCurrentTroop->GetSide()) {
    case 1:
      ShowTurnBanner();
      m_nPhase = TP_ENEMY_TURN;
      EnemyTurn();
      break;
    case 0:
      ShowTurnBanner();
      m_nPhase = TP_PLAYER_TURN;
      break;
    default:
      m_nPhase = TP_FORCED_ATTACK;
      break;
  }
  if (IsAutoCamera())
    if (CameraInterpolator* camera = CSingleton<CameraInterpolator>::m_instance)
      camera->ToCurrentTroop(m_pCurrentTroop, nullptr, false, std::string(), false);
}

// --- Small services -----------------------------------------------------------------------

void CTacticAI::SetBanner(const std::string& text, const char* colourTexture) {
  m_sBannerText = text;
  if (m_pBanner == nullptr) return;
  m_pBanner->SetText(text);
  m_pBanner->SetTexture(colourTexture);
}

void CTacticAI::ShowTurnBanner() {
  if (m_pCurrentTroop == nullptr) return;
  const int side = m_pCurrentTroop->GetSide();
  if (side != 0 && side != 1) return;
  const nScript::Table texts = GlobalTable("LocalTexts");
  char text[256];
  std::snprintf(text, sizeof text, "%s %i. %s", TextOf(texts, "tTurnT").c_str(), m_nCycle,
                TextOf(texts, side == 1 ? "tTurnEnemyT" : "tTurnFriendT").c_str());
  SetBanner(text, side == 1 ? "colorWhiteBlue.tga" : "colorYellow.tga");
}

namespace {

ArmyList ArmyOf(const CTacticTroop* troops, int count, bool live) {
  ArmyList army;
  for (int i = 0; i < count; ++i) {
    const CTacticTroop& troop = troops[static_cast<std::size_t>(i)];
    army.push_back({troop.m_strUnitName, live ? troop.CountLive() : 0});
  }
  return army;
}

}  // namespace

void CTacticAI::RecordArmiesAtPlacing() {
  m_heroAtPlacing = ArmyOf(m_heroTroops.get(), m_nHeroTroops, true);
  m_enemyAtPlacing = ArmyOf(m_enemyTroops.get(), m_nEnemyTroops, true);
}

ST_BATTLE_ARMIES CTacticAI::GetBattleArmies() const {
  ST_BATTLE_ARMIES armies;
  armies.m_HeroBefore = m_heroAtPlacing;
  armies.m_EnemyBefore = m_enemyAtPlacing;
  armies.m_HeroAfter = ArmyOf(m_heroTroops.get(), m_nHeroTroops, true);
  armies.m_EnemyAfter = ArmyOf(m_enemyTroops.get(), m_nEnemyTroops, true);
  return armies;
}

void CTacticAI::AdoptTroops(std::unique_ptr<CTacticTroop[]> hero, int heroCount, std::unique_ptr<CTacticTroop[]> enemy,
                            int enemyCount) {
  m_heroTroops = std::move(hero);
  m_nHeroTroops = heroCount;
  m_enemyTroops = std::move(enemy);
  m_nEnemyTroops = enemyCount;
  m_pHeroCreature = m_nHeroTroops > 0 && !HeroTroop(0).m_live.IsEmpty() ? HeroTroop(0).m_live[0] : nullptr;
}

void CTacticAI::ShowCursor(int picture) {
  if (m_pCursor == nullptr || picture < 0 || picture >= CP_COUNT || m_pCursorPictures[picture].Get() == nullptr) return;
  m_pCursor->SetTexture(m_pCursorPictures[picture].Get());
}

void CTacticAI::FollowMouse() {
  if (m_pCursor != nullptr) m_pCursor->m_bMouseDriven = true;
}

void CTacticAI::SetScreenBool(const char* key, bool value) {
  if (!m_screenTable.IsEmpty()) m_screenTable.SetBool(key, value);
}

void CTacticAI::CallScreen(const char* function, int number) {
  if (m_screenTable.IsEmpty() || !m_screenTable.IsFunction(function)) return;
  nScript::TableGive args;
  args << number;
  m_screenTable.GetFunction(function).CallWith(args, 0);
}

void CTacticAI::MakeStandards(nScript::Table& enemyArmy, StandardList* standards) {
  CUsualCollector* collector = m_pLevel;
  if (collector != nullptr) {
    m_pDistanceTransparency = new CDistanceTransparency();
    collector->AddObject(m_pDistanceTransparency);
  }
  if (standards == nullptr) return;
  const nScript::Table heroArmy = GlobalTable("HeroArmy");
  const std::string names[2] = {
      !heroArmy.IsEmpty() && heroArmy.GetType("Standard") == LUA_TSTRING ? heroArmy.GetString("Standard") : "",
      !enemyArmy.IsEmpty() && enemyArmy.GetType("Standard") == LUA_TSTRING ? enemyArmy.GetString("Standard") : ""};
  for (int i = 0; i < GetTotalTroopCount(); ++i) {
    CTacticTroop* troop = TroopAt(i);
    const std::string& name = names[i < m_nHeroTroops ? 0 : 1];
    // A banner needs a bearer: troops without creatures (of either side) carry none.
    if (name.empty() || !CStandard::CanCarry(troop)) continue;
    auto* standard = new CStandard(name, troop, &m_pCurrentTroop);
    standards->AddObject(standard);
    m_standards.push_back(standard);
    if (m_pDistanceTransparency != nullptr) m_pDistanceTransparency->Add(standard);
  }
}
