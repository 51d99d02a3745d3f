// Spell casting in the turn engine: the spell the player picks in the spell book is aimed
// with the mouse (a creature or a point of the ground, or in two steps for the teleport: the
// troop to move, then its destination) and cast on a click; the enemy's spell is cast on the
// troop its Lua answer names.
//
// Ownership: the engine owns a spell only while it is pending (chosen, not cast yet);
// ResetTurnState deletes a pending spell that is dropped. Every cast path forgets the spell
// before its Cast runs: a Lua spell deletes itself when it is over, a lasting spell belongs
// to the troop it lies on. The engine never touches a spell after its Cast.
#include <cmath>
#include <exception>
#include <string>

#include "core/ErrorLog.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "mesh/ParticleSystem.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/UpdateRenderList.h"
#include "script/LuaGate.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "sound/Sound.h"
#include "sound/Sound2D.h"
#include "sound/UnitSoundManager.h"
#include "tactic/GexField.h"
#include "tactic/SpellsManager.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/ViewMovePoint.h"
#include "tactic/iSpell.h"

namespace {

// The spell that is aimed in two steps.
constexpr const char* kTeleportName = "spA05_Teleport";
// The teleport particles: their update distance (15000 units, squared) and their first step.
constexpr float kEffectUpdateDistanceSq = 225000000.0f;
constexpr float kEffectFirstUpdateMs = 33.0f;
// The longest wait before a teleported troop vanishes (steps of the creatures' fixed update).
constexpr int kMaxTeleportDelay = 100000;

// The teleport destinations leave the ground and the marks lose the teleport glow.
void HideTeleportMarks() {
  if (ViewMovePoint* marks = ViewMovePoint::Instance()) {
    marks->ShowTroopMoves(nullptr);
    marks->SetEffect(nullptr);
  }
}

// A number field of a Lua table as an int: truncated, 0 when it is missing, not a number or
// not finite; clamped to 0 .. upper.
int WholeField(const nScript::Table& table, const char* key, int upper) {
  if (table.IsEmpty() || table.GetType(key) != LUA_TNUMBER) return 0;
  const float value = table.GetNumber(key);
  if (!std::isfinite(value)) return 0;
  const int whole = TruncateToInt(value);
  return whole < 0 ? 0 : (whole > upper ? upper : whole);
}

// Each of the troop's first (live count) creatures turns toward the point (the target's
// creature) or, without one, toward its own position (the fixed cast heading).
void FaceCasters(CTacticTroop* troop, const CTacticCreature* target) {
  if (troop == nullptr) return;
  const std::size_t count = static_cast<std::size_t>(troop->CountLive());
  for (std::size_t k = 0; k < count && k < troop->m_live.GetCount(); ++k) {
    CTacticCreature* caster = troop->m_live[k];
    if (caster == nullptr) continue;
    caster->StartCast(target != nullptr ? target->m_vPosition : caster->m_vPosition);
  }
}

// TacticLevel.SpellTargetTroop = nil: a spell on the ground has no target troop.
void ClearSpellTargetTroop() {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return;
  if (nScript::CLuaGate::LoadString(L, "TacticLevel.SpellTargetTroop = nil;") != 0) {
    lua_pop(L, 1);
    return;
  }
  nScript::CLuaGate::Call(L, 0, 0);
}

// Whether the cell is a teleport destination of the troop: inside the field and reachable.
bool IsTeleportDestination(const CTacticAI& ai, unsigned cell) {
  const CTacticTroop* troop = ai.m_pSpellTargetTroop;
  if (ai.m_pField == nullptr || troop == nullptr) return false;
  if (cell >= static_cast<unsigned>(ai.m_pField->GetCellCount())) return false;
  return cell < troop->m_reachable.GetCount() && troop->m_reachable[cell];
}

}  // namespace

// --- Making and paying ---

namespace {

// The spell of that name, or null when it cannot be made; the error names the spell.
nSpell::iSpell* MakeSpell(const std::string& name) {
  nSpell::iSpell* spell = nullptr;
  try {
    if (!name.empty()) spell = CTacticAI::s_testSeamCreateSpell(name);
  } catch (const std::exception& error) {
    WriteErrorLog("The spell \"" + name + "\" cannot be made: " + error.what() + "\n");
    return nullptr;
  }
  if (spell == nullptr) WriteErrorLog("The spell \"" + name + "\" cannot be made\n");
  return spell;
}

}  // namespace

nSpell::iSpell* CTacticAI::CreateManagedSpell(const std::string& name) {
  return nSpell::SpellsManager::Instance()->CreateSpell(name);
}

int CTacticAI::GetSpellIntelligence(nSpell::iSpell* spell) {
  lua_State* L = nScript::g_pLuaState;
  if (spell == nullptr || L == nullptr) return 0;
  const nScript::Table spells = CTacticCreature::GlobalTable("Spell");
  const std::string& name = spell->GetName();
  if (spells.IsEmpty() || spells.GetType(name.c_str()) != LUA_TTABLE) return 0;
  const nScript::Table entry = spells.GetTable(name.c_str());

  nScript::CLuaGate::GetGlobal(L, "GetSpellIntelligence");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  entry.PushValue();
  nScript::CLuaGate::GetField(L, -1, "Level");  // stack: function, entry, Level
  lua_remove(L, -2);                            // stack: function, Level
  nScript::CLuaGate::Call(L, 1, 1);
  const double cost = lua_isnumber(L, -1) ? static_cast<double>(lua_tonumber(L, -1)) : 0.0;
  lua_pop(L, 1);
  // A cost that is not a finite number counts 0.
  return std::isfinite(cost) ? TruncateToInt(cost) : 0;
}

void CTacticAI::PayIntelligence(CTacticTroop* troop, int cost) {
  if (troop == nullptr) return;
  // Every creature of the list pays the whole cost, however many cast.
  for (CTacticCreature* creature : troop->m_live) {
    if (creature == nullptr) continue;
    nScript::Table& params = creature->GetBattleParams();
    if (params.IsEmpty()) continue;
    const float have = params.GetType("Intelligence") == LUA_TNUMBER ? params.GetNumber("Intelligence") : 0.0f;
    params.SetNumber("Intelligence", have - static_cast<float>(cost));
  }
}

// --- The player's choice and aim ---

void CTacticAI::CastSelectedSpell() {
  ResetTurnState();
  // A click of the last hover (an attack) must not fire as a cast.
  m_nClickAction = CA_NOTHING;
  std::string name;
  const nScript::Table gui = CTacticCreature::GlobalTable("GUIScene");
  if (!gui.IsEmpty() && gui.GetType("SpellBook") == LUA_TTABLE) {
    const nScript::Table book = gui.GetTable("SpellBook");
    if (book.GetType("SelectedSpell") == LUA_TSTRING) name = book.GetString("SelectedSpell");
  }
  m_pPendingSpell = MakeSpell(name);
  if (m_pPendingSpell == nullptr) {
    m_bSpellPending = false;
    return;
  }
  m_bSpellPending = true;
  if (name == kTeleportName) {
    m_bTeleportMode = true;
    m_bTeleportFirstStep = true;
    const nScript::Table acts = CTacticCreature::GlobalTable("SpellAct");
    m_teleportTable = !acts.IsEmpty() && acts.GetType(kTeleportName) == LUA_TTABLE ? acts.GetTable(kTeleportName)
                                                                                     : nScript::Table();
  } else {
    m_bTeleportMode = false;
  }
}

void CTacticAI::SpellHoverCreature(CTacticCreature* creature) {
  if (m_pPendingSpell != nullptr && creature != nullptr && creature->GetTroop() != nullptr &&
      m_pPendingSpell->CanTargetCreature(creature)) {
    ShowCursor(CP_CAST_SPELL);
    m_nClickAction = CA_ATTACK;
    creature->GetTroop()->MakeInfoTable(creature);
    m_pPendingSpell->SetHealthBar();
    return;
  }
  ShowCursor(CP_CAST_SPELL_INACTIVE);
  m_nClickAction = CA_NOTHING;
}

void CTacticAI::SpellHoverGround(bool hit) {
  bool accepted = false;
  if (hit && m_pPendingSpell != nullptr) {
    if (m_bTeleportMode && !m_bTeleportFirstStep) {
      accepted = IsTeleportDestination(*this, m_nTargetCell);
    } else {
      accepted = m_pPendingSpell->CanTargetPoint(m_vGroundPoint.x, 0.0f, m_vGroundPoint.z);
    }
  }
  ShowCursor(accepted ? CP_CAST_SPELL : CP_CAST_SPELL_INACTIVE);
  m_nClickAction = accepted ? CA_ATTACK : CA_NOTHING;
}

bool CTacticAI::SpellClick() {
  if (!m_bSpellPending || m_pPendingSpell == nullptr || m_pCurrentTroop == nullptr) return false;
  if (!m_bTeleportMode) {
    CastPendingSpell();
    return true;
  }
  if (m_bTeleportFirstStep) {
    if (m_pHoveredCreature == nullptr || m_pHoveredCreature->GetTroop() == nullptr) return false;
    TeleportFirstStep();
    return true;
  }
  if (!IsTeleportDestination(*this, m_nTargetCell)) return false;
  TeleportSecondStep();
  return true;
}

// --- The casts ---

void CTacticAI::CastPendingSpell() {
  if (!m_bSpellPending || m_pPendingSpell == nullptr || m_pCurrentTroop == nullptr) return;
  nSpell::iSpell* spell = m_pPendingSpell;
  PayIntelligence(m_pCurrentTroop, GetSpellIntelligence(spell));
  m_pSpellTargetCreature = m_pHoveredCreature;
  if (m_pSpellTargetCreature != nullptr) {
    m_pSpellTargetTroop = m_pSpellTargetCreature->GetTroop();
    if (m_pSpellTargetTroop != nullptr) m_pSpellTargetTroop->MakeInfoTable(m_pSpellTargetCreature);
    FaceCasters(m_pCurrentTroop, m_pSpellTargetCreature);
    AutoCameraTo(m_pCurrentTroop, m_pSpellTargetTroop, false);
    m_pHoveredCreature = nullptr;
  } else {
    m_pSpellTargetTroop = nullptr;
    ClearSpellTargetTroop();
    FaceCasters(m_pCurrentTroop, nullptr);
    AutoCameraTo(m_pCurrentTroop, nullptr, false);
  }
  // From its Cast on the spell is its own (or its troop's): forgotten first.
  m_pPendingSpell = nullptr;
  m_bSpellPending = false;
  spell->Cast();
  CTacticTroop::HideMoveMarkers();
  m_nClickAction = CA_NOTHING;
  m_nPhase = TP_PLAYER_SPELL;
}

void CTacticAI::TeleportFirstStep() {
  CTacticCreature* creature = m_pHoveredCreature;
  if (!m_bSpellPending || creature == nullptr || creature->GetTroop() == nullptr) return;
  m_bTeleportFirstStep = false;
  m_pSpellTargetCreature = creature;
  m_pSpellTargetTroop = creature->GetTroop();
  m_pSpellTargetTroop->MakeInfoTable(creature);
  m_pHoveredCreature = nullptr;
  m_nClickAction = CA_NOTHING;

  // The radius the script works out, within the field: a search never goes further than
  // the field has cells.
  if (!m_teleportTable.IsEmpty() && m_teleportTable.IsFunction("CalcRadius")) {
    nScript::TableGive args;
    args << m_teleportTable;
    m_teleportTable.GetFunction("CalcRadius").CallWith(args, 0);
  }
  const int cells = m_pField != nullptr ? m_pField->GetCellCount() : 0;
  const int radius = WholeField(m_teleportTable, "radius", cells);
  m_pSpellTargetTroop->ComputeReachable(radius);

  CTacticTroop::HideMoveMarkers();
  if (ViewMovePoint* marks = ViewMovePoint::Instance()) {
    if (m_pTeleportGlow == nullptr) {
      if (EffectManager* effects = EffectManager::Instance()) m_pTeleportGlow = effects->GetShared("GlowViewMoveTeleport");
    }
    marks->ShowTroopMoves(nullptr);
    marks->SetEffect(m_pTeleportGlow);
    const CSimpleStack<bool>& reachable = m_pSpellTargetTroop->m_reachable;
    marks->SetCells(reachable.GetCount() > 0 ? &reachable[0] : nullptr, reachable.GetCount());
  }

  // The particles on the troop to be moved, in a list of their own in the level's list.
  UpdateRenderList* levelList = CTacticLevel::s_pBattleRenderList;
  if (levelList != nullptr) {
    DropTeleportEffects();
    m_pTeleportEffects = new UpdateRenderList();
    levelList->AddObject(m_pTeleportEffects);
    for (CTacticCreature* member : m_pSpellTargetTroop->m_live) {
      if (member == nullptr || member->GetLiveHealth() <= 0) continue;
      auto* system = new NParticleSystem::CParticleSystem(std::string(), nullptr, false);
      try {
        system->LoadFromFile("spTeleport1.psp");
      } catch (const std::exception& error) {
        // The glow is decoration: without its file the teleport goes on without it.
        delete system;
        WriteErrorLog(std::string("The teleport particles cannot be loaded: ") + error.what() + "\n");
        break;
      }
      system->Start(0, 0.0f);
      system->SetUpdateDistanceSq(kEffectUpdateDistanceSq);
      system->Show();
      system->Start(0, 0.0f);
      system->Update(kEffectFirstUpdateMs);
      system->SetPosition(member->m_vPosition);
      m_pTeleportEffects->AddObject(system);
    }
  }
  if (NSound::Sound::IsSystemStarted()) {
    NSound::Sound2D* sound = NSound::GetSound2D("teleport_in.wav");
    const NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance();
    sound->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
    sound->Play(1, 0);
  }
}

void CTacticAI::TeleportSecondStep() {
  CTacticTroop* target = m_pSpellTargetTroop;
  if (!m_bSpellPending || m_pPendingSpell == nullptr || target == nullptr || m_pCurrentTroop == nullptr) return;
  const unsigned cell = m_nTargetCell;
  if (!IsTeleportDestination(*this, cell)) return;
  DropTeleportEffects();
  m_bTeleportFirstStep = true;
  FaceCasters(m_pCurrentTroop, target->m_live.IsEmpty() ? nullptr : target->m_live[0]);
  AutoCameraTo(m_pCurrentTroop, target, false);

  nSpell::iSpell* spell = m_pPendingSpell;
  m_pPendingSpell = nullptr;
  m_bSpellPending = false;
  spell->Cast();

  // A delay that is negative or not a number starts at once.
  target->Teleport(static_cast<int>(cell), WholeField(m_teleportTable, "delay", kMaxTeleportDelay));
  CTacticTroop::HideMoveMarkers();
  HideTeleportMarks();
  m_nClickAction = CA_NOTHING;
  m_nPhase = TP_PLAYER_SPELL;
  m_bTeleportMode = false;
}

void CTacticAI::DropTeleportEffects() {
  UpdateRenderList* effects = m_pTeleportEffects;
  if (effects == nullptr) return;
  m_pTeleportEffects = nullptr;
  UpdateRenderList* levelList = CTacticLevel::s_pBattleRenderList;
  if (levelList != nullptr) levelList->DetachObject(effects);
  delete effects;
}

bool CTacticAI::CastEnemySpell(const std::string& name, CTacticTroop* target) {
  if (m_pCurrentTroop == nullptr || target == nullptr) return false;
  if (target->m_live.IsEmpty() || target->m_live[0] == nullptr) {
    WriteErrorLog("The spell \"" + name + "\" aims at a troop without creatures\n");
    return false;
  }
  nSpell::iSpell* spell = MakeSpell(name);
  if (spell == nullptr) return false;
  CTacticCreature* first = target->m_live[0];
  PayIntelligence(m_pCurrentTroop, GetSpellIntelligence(spell));
  spell->CanTargetCreature(first);  // remembers the target; the answer does not matter
  target->MakeInfoTable(first);
  if (!m_screenTable.IsEmpty()) m_screenTable.SetNumber("selectedTroop", static_cast<float>(target->m_nIndex));
  FaceCasters(m_pCurrentTroop, first);
  AutoCameraTo(m_pCurrentTroop, target, false);
  m_pSpellTargetTroop = target;
  m_pSpellTargetCreature = first;
  spell->Cast();  // the spell is its own from here on
  m_nPhase = TP_ENEMY_SPELL;
  return true;
}
