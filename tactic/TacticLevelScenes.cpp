// The tactical level's screens: the spell book, the game menu, defeat and victory, and the
// return from them (see TacticLevel.h).
#include <lua.hpp>

#include "core/HostSlot.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Checkers.h"
#include "render/TextManager.h"
#include "script/Function.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "platform/D3D9Device.h"

namespace {

// The story units whose death ends a won battle with their own picture.
struct ST_STORY_UNIT {
  const char* unit;
  const char* picture;
};
constexpr ST_STORY_UNIT STORY_UNITS[] = {
    {"uValkyr1", "scrIlsaDead.tga"},   {"uValkyr2", "scrIlsaDead.tga"}, {"uValkyr2_ring", "scrIlsaDead.tga"},
    {"uValkyr3", "scrIlsaDead.tga"},   {"uCorin2", "scrCorinDead.tga"}, {"uCorin3", "scrCorinDead.tga"},
    {"uAldric", "scrAldricDead.tga"},
};

void RequestEngine(E_GUI_ENGINE_REQUEST request) { CHostSlot<IGUIHost>::Get().Request(request); }

// Calls TacticLevel[name](TacticLevel) when the script defines it.
void CallLevelScript(const char* name) {
  const nScript::Table level("TacticLevel");
  if (level.IsFunction(name)) level.GetFunction(name).Call(0);
}

}  // namespace

std::string CTacticLevel::StoryPictureOfUnit(const std::string& unitName) {
  for (const ST_STORY_UNIT& story : STORY_UNITS) {
    if (unitName == story.unit) return story.picture;
  }
  return {};
}

std::string CTacticLevel::StoryUnitPicture() const {
  if (m_pTacticAI == nullptr) return {};
  for (int i = 0; i < m_pTacticAI->GetHeroTroopCount(); ++i) {
    const CTacticTroop& troop = m_pTacticAI->HeroTroop(i);
    for (const CTacticCreature* creature : troop.m_dead) {
      if (creature == nullptr) continue;
      std::string picture = StoryPictureOfUnit(creature->GetUnitName());
      if (!picture.empty()) return picture;
    }
  }
  return {};
}

GUIScene* CTacticLevel::MakeScreen(const char* name, const nScript::Table& args) {
  auto* screen = new GUIScene(1);
  m_pScreen = screen;
  screen->Load(name, args, true);
  return screen;
}

void CTacticLevel::OpenSpellBook() {
  CTacticTroop* troop = m_pTacticAI != nullptr ? m_pTacticAI->GetCurrentTroop() : nullptr;
  if (troop == nullptr || troop->m_live.GetCount() == 0) return;
  CTacticCreature* creature = troop->m_live[0];
  nScript::Table& params = creature->GetBattleParams();
  const nScript::Table args(nScript::Table::ECreate::New);
  args.SetNumber("Magic", params.GetNumber("Magic"));
  args.SetString("Scene", "Tactic");
  args.SetNumber("CurIntelligence", params.GetNumber("Intelligence"));
  args.SetString("UnitName", creature->GetUnitName().c_str());
  m_nLeaveMode = LM_SPELL_BOOK;
  auto* book = new GUIScene(1);
  m_pChildScene = book;
  book->Load("SpellBook", args, true);
  if (m_pInput != nullptr) m_pInput->Reset();
  RequestEngine(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void CTacticLevel::OpenGameMenu() {
  const nScript::Table args(nScript::Table::ECreate::New);
  args.SetBool("isTactic", true);
  MakeScreen("GameMenu", args);
  m_nLeaveMode = LM_GAME_MENU;
  if (m_pInput != nullptr) m_pInput->Reset();
  RequestEngine(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void CTacticLevel::Defeat(const std::string& picture) {
  CallLevelScript("EndBattle");
  m_bVictory = false;
  const nScript::Table args(nScript::Table::ECreate::New);
  args.SetString("bgnd", picture.c_str());
  MakeScreen("Defeat", args);
  m_nLeaveMode = LM_DEFEAT;
  if (m_pInput != nullptr) m_pInput->Reset();
  RequestEngine(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void CTacticLevel::Victory() {
  const std::string story = StoryUnitPicture();
  if (!story.empty()) {
    Defeat(story);
    return;
  }
  CallLevelScript("EndBattle");
  m_bVictory = true;
  MakeScreen("TacticalEndVictory", nScript::Table());
  m_nLeaveMode = LM_VICTORY;
  if (m_pInput != nullptr) m_pInput->Reset();
  RequestEngine(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void CTacticLevel::CaptureBehindScreen(bool defaultCursor) {
  if (defaultCursor && m_pCursor != nullptr) m_pCursor->SetState("Default");
  CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::m_instance;
  if (texture == nullptr || texture->GetSurface() == nullptr || g_pD3DDevice == nullptr) return;
  texture->BeginScene();
  Render();
  CCheckers checkers;
  checkers.Render();
  texture->EndScene();
}

CScene* CTacticLevel::GetNextScene() {
  switch (m_nLeaveMode) {
    case LM_SPELL_BOOK:
      CaptureBehindScreen(true);
      return m_pChildScene.Get();
    case LM_DEFEAT:
    case LM_VICTORY:
      CaptureBehindScreen(true);
      return m_pScreen.Get();
    case LM_GAME_MENU:
      CaptureBehindScreen(false);
      return m_pScreen.Get();
    default:
      nScript::Table("TacticLevel").SetNil("Scene");
      return GetPrevScene();
  }
}

void CTacticLevel::Resume() {
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  switch (m_nLeaveMode) {
    case LM_SPELL_BOOK: {
      const nScript::Table book = nScript::Table("GUIScene").GetTable("SpellBook");
      if (book.GetType("SelectedSpell") == LUA_TSTRING && m_pTacticAI != nullptr) m_pTacticAI->CastSelectedSpell();
      m_pChildScene.Release();
      MakeCurrentScene();
      if (m_pCamera != nullptr) m_pCamera->UpdateNow();
      break;
    }
    case LM_DEFEAT:
    case LM_VICTORY:
      if (GUIScene* screen = m_pScreen.Get(); screen != nullptr && g_pD3DDevice != nullptr) {
        g_pD3DDevice->BeginScene();
        screen->Render();
        g_pD3DDevice->EndScene();
      }
      m_pScreen.Release();
      m_nLeaveMode = LM_PREVIOUS;
      CallLevelScript("DeInit");
      if (m_pInput != nullptr) m_pInput->Reset();
      RequestEngine(E_GUI_ENGINE_REQUEST::NextScene);
      break;
    case LM_GAME_MENU:
      m_pScreen.Release();
      MakeCurrentScene();
      if (m_pCamera != nullptr) m_pCamera->UpdateNow();
      if (m_pInput != nullptr) m_pInput->Reset();
      // A saved game is being loaded: back to the world level at once.
      if (nScript::Table("WorldLevel").IsFunction("SaveLoad")) {
        m_nLeaveMode = LM_PREVIOUS;
        RequestEngine(E_GUI_ENGINE_REQUEST::NextScene);
      }
      break;
    default:
      break;
  }
}
