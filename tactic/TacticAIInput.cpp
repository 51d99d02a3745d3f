// The player's commands in the player's phase: the keys, a left click that carries out what
// lies under the cursor where the click is made, and the hover that works out what lies under
// the cursor (a creature, a banner or a cell), sets the cursor picture, previews the damage of
// the attack a click would start and fills the unit info screen.
//
// The spell cases (a pending spell aimed at a creature or a cell, the teleport) are the spell
// casting code's (tactic/TacticAISpells.cpp): the hover and the click hand over to it.
#include <string>

#include "core/Config.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "render/Camera.h"
#include "script/Function.h"
#include "script/TableGive.h"
#include "tactic/BattleCalculation.h"
#include "tactic/GexField.h"
#include "tactic/MovingTroop.h"
#include "tactic/PlayerPick.h"
#include "tactic/Standard.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/iSpell.h"
#include "terrain/Continent.h"

namespace {

constexpr std::uint8_t kKeyEscape = 1;
constexpr std::uint8_t kKeyLeftShift = 42;
constexpr std::uint8_t kKeyRightShift = 54;
// Pick lists shorter than this are sorted with the gap insertion sort, longer ones with
// the quicksort.
constexpr std::size_t kShellSortLimit = 39;

bool ShiftHeld(const CInput* input) {
  return input != nullptr && ((input->m_KeyState[kKeyLeftShift] & 0x80) != 0 ||
                              (input->m_KeyState[kKeyRightShift] & 0x80) != 0);
}

void ShowPicture(CTacticAI& ai, int picture) {
  if (ai.m_pCursor == nullptr || picture < 0 || picture >= CTacticAI::CP_COUNT) return;
  if (ai.m_pCursorPictures[picture].Get() != nullptr) ai.m_pCursor->SetTexture(ai.m_pCursorPictures[picture].Get());
}

void SetCursorState(CTacticAI& ai, const char* state) {
  if (ai.m_pCursor != nullptr) ai.m_pCursor->SetState(state);
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

template <class T>
void SortPicks(CSimpleStack<T>& picks) {
  if (picks.GetCount() < kShellSortLimit) {
    picks.ShellSort();
  } else {
    picks.QuickSort(0, static_cast<int>(picks.GetCount()) - 1);
  }
}

// The troop whose health bars the cursor shows; the one shown before hides its bars.
void SetHoverTroop(CTacticAI& ai, CTacticTroop* troop) {
  if (ai.m_pHoverTroop != nullptr && ai.m_pHoverTroop != troop) ai.m_pHoverTroop->HideHealthBars();
  ai.m_pHoverTroop = troop;
  if (troop != nullptr) troop->UpdateAliveFlags();
}

// The current troop shoots at an enemy rather than strikes: it can shoot, no enemy stands
// beside it and Shift is not held.
bool TroopShoots(const CTacticAI& ai) {
  return ai.m_pCurrentTroop != nullptr && ai.m_pCurrentTroop->m_bRanged && ai.m_bMayShoot && !ShiftHeld(ai.m_pInput);
}

// Whether the current troop may attack the creature's troop the way it would now.
bool CanAttackNow(const CTacticAI& ai, const CTacticCreature* creature) {
  const CTacticTroop* target = creature != nullptr ? creature->GetTroop() : nullptr;
  if (ai.m_pCurrentTroop == nullptr || target == nullptr) return false;
  const bool ranged = ai.m_bMayShoot && !ShiftHeld(ai.m_pInput);
  return ai.m_pCurrentTroop->CanAttack(target->m_nIndex, ranged);
}

}  // namespace

D3DXVECTOR3 CTacticAI::PickCell(D3DXVECTOR3& direction) {
  D3DXVECTOR3 origin(0, 0, 0);
  direction = D3DXVECTOR3(0, 0, 0);
  if (m_pCamera == nullptr || m_pCursor == nullptr) return origin;
  const D3DXVECTOR2& cursor = *m_pCursor->GetPosition();
  CPlayerPick::MakeRay(cursor.x, cursor.y, g_fScreenWidth, g_fScreenHeight, m_pCamera->GetProjection(),
                       m_pCamera->GetView(), origin, direction);
  return origin;
}

void CTacticAI::UpdateUnitInfo(CTacticCreature* creature) {
  if (creature == nullptr) return;
  CTacticTroop* troop = creature->GetTroop();
  if (creature != m_pInfoCreature) {
    if (m_infoTable.IsEmpty()) m_infoTable = nScript::Table(nScript::Table::ECreate::New);
    m_infoTable.SetString("name", creature->GetUnitName().c_str());
    m_infoTable.SetNumber("qn", static_cast<float>(troop != nullptr ? troop->CountLive() : 0));
    m_infoTable.SetTable("bp", creature->GetBattleParams());
    if (troop != nullptr) m_infoTable.SetTable("spells", troop->GetSpellsTable());
    m_pInfoCreature = creature;
  }
  GUIScene* screen = m_pUnitInfoScene.Get();
  if (screen == nullptr) return;
  nScript::Table table;
  screen->GetScriptTable(table);
  if (!table.IsEmpty() && table.IsFunction("SetUnit")) {
    nScript::TableGive args;
    args << creature->GetUnitName() << creature->GetBattleParams() << creature->GetMaxHealth();
    table.GetFunction("SetUnit").CallWith(args, 0);
  }
  if (!table.IsEmpty() && table.IsFunction("SetInfo")) {
    nScript::TableGive args;
    args << m_infoTable;
    table.GetFunction("SetInfo").CallWith(args, 0);
  }
  if (m_pLevel != nullptr) m_pLevel->m_pInfoScreen = screen;
}

void CTacticAI::ShowExpectedDamage(CTacticTroop* troop, CTacticCreature* creature, bool melee, bool forSpell) {
  if (creature == nullptr) return;
  if (forSpell) {
    if (creature->GetTroop() != nullptr) creature->GetTroop()->MakeInfoTable(creature);
    if (m_pPendingSpell != nullptr) m_pPendingSpell->SetHealthBar();
  }
  CMovingTroop* moving = m_pMovingTroop != nullptr ? m_pMovingTroop : CSingleton<CMovingTroop>::m_instance;
  CBattleCalculation* calculation = CSingleton<CBattleCalculation>::m_instance;
  if (moving == nullptr || calculation == nullptr) return;
  // Looked up without adding: a missing plan previews nothing.
  const CMovingTroop::PlanCache& cache = melee ? moving->GetMeleeCache() : moving->GetShotCache();
  const auto byTroop = cache.find(troop);
  if (byTroop == cache.end()) return;
  const auto plan = byTroop->second.find(creature);
  if (plan == byTroop->second.end()) return;
  for (const auto& [target, damage] : calculation->AddPending(plan->second, melee)) target->SetDamagePreview(damage);
}

namespace {

// Carries out an attack on the creature: a shot or a melee, by the same choice as the
// hover's preview.
void StartAttack(CTacticAI& ai, CTacticCreature* creature) {
  CTacticTroop* troop = ai.m_pCurrentTroop;
  CMovingTroop* moving = ai.m_pMovingTroop;
  if (TroopShoots(ai)) {
    moving->CalcShotKills(troop, creature);
    ai.ShowExpectedDamage(troop, creature, false, false);
    ai.AutoCameraTo(troop, creature->GetTroop(), true);
    moving->Shoot(troop, creature);
  } else {
    moving->PlanMelee(troop, creature);
    ai.ShowExpectedDamage(troop, creature, true, false);
    ai.AutoCameraTo(troop, creature->GetTroop(), false);
    moving->StartMelee(troop, creature);
  }
  ShowPicture(ai, CTacticAI::CP_DEFAULT);
  ai.m_nPhase = TP_PLAYER_ATTACK;
  ai.m_pHoveredCreature = nullptr;
  CTacticTroop::HideMoveMarkers();
}

// The click on the hovered enemy. The hover was worked out with last frame's Shift; an
// attack the troop cannot make now is not started.
void AttackHovered(CTacticAI& ai) {
  if (ai.m_pHoveredCreature == nullptr || ai.m_pMovingTroop == nullptr || !CanAttackNow(ai, ai.m_pHoveredCreature)) {
    ai.m_nClickAction = CTacticAI::CA_NOTHING;
    return;
  }
  StartAttack(ai, ai.m_pHoveredCreature);
}

// The hover on an enemy creature: what the current troop could do to it, with the preview.
void EnemyRules(CTacticAI& ai, CTacticCreature* creature, int action) {
  CTacticTroop* troop = ai.m_pCurrentTroop;
  if (!CanAttackNow(ai, creature) || ai.m_pMovingTroop == nullptr) {
    ai.m_nClickAction = CTacticAI::CA_NOTHING;
    if (troop != nullptr && troop->m_bRanged) {
      SetCursorState(ai, "ArrowInactive");
    } else {
      ShowPicture(ai, CTacticAI::CP_ATTACK_INACTIVE);
    }
    return;
  }
  ai.m_nClickAction = action;
  if (TroopShoots(ai)) {
    ai.m_pMovingTroop->CalcShotKills(troop, creature);
    ai.ShowExpectedDamage(troop, creature, false, false);
    SetCursorState(ai, "Arrow");
  } else {
    ai.m_pMovingTroop->PlanMelee(troop, creature);
    ai.ShowExpectedDamage(troop, creature, true, false);
    ShowPicture(ai, CTacticAI::CP_ATTACK);
  }
}

void CreatureRules(CTacticAI& ai, CTacticCreature* creature) {
  if (ai.m_bSpellPending) {
    ai.SpellHoverCreature(creature);
    return;
  }
  if (creature->GetTroop() == nullptr || creature->GetTroop()->GetSide() != 1) {
    ShowPicture(ai, CTacticAI::CP_DEFAULT);
    ai.m_nClickAction = CTacticAI::CA_FRIEND;
    return;
  }
  EnemyRules(ai, creature, CTacticAI::CA_ATTACK);
}

void HoverStandard(CTacticAI& ai, CStandard* standard) {
  ai.m_pHoveredStandard = standard;
  CTacticCreature* creature = standard->GetBearer();
  ai.m_pHoveredCreature = creature;
  if (creature == nullptr || creature->GetTroop() == nullptr) {
    // A banner without a bearer stands for nobody.
    ShowPicture(ai, CTacticAI::CP_DEFAULT);
    ai.m_nClickAction = CTacticAI::CA_NOTHING;
    return;
  }
  CTacticTroop* troop = creature->GetTroop();
  if (ai.m_bSpellPending) {
    ai.SpellHoverCreature(creature);
  } else if (troop->GetSide() == 1) {
    EnemyRules(ai, creature, CTacticAI::CA_ATTACK_STANDARD);
  } else {
    ShowPicture(ai, CTacticAI::CP_DEFAULT);
    ai.m_nClickAction = CTacticAI::CA_FRIEND;
  }
  SetHoverTroop(ai, troop);
  ai.UpdateUnitInfo(creature);
}

void AddTroopPicks(CTacticAI& ai, CTacticTroop& troop, const D3DXVECTOR3& eye) {
  for (std::size_t i = 0; i < troop.m_live.GetCount(); ++i) {
    CTacticCreature* creature = troop.m_live[i];
    if (creature == nullptr || !creature->IsPickable()) continue;
    if (ai.m_creaturePicks.GetCount() >= ai.m_creaturePicks.GetCapacity()) return;
    ai.m_creaturePicks.Push({creature, DistanceSq(creature->m_vPosition, eye)});
  }
}


// Whether a shown control of the battle screen (its bar's buttons) lies under the point. The
// controls are updated after the battle in the frame: when the battle reads the cursor state
// they have not set it for this frame yet, so a click made as the cursor lands on a control
// would be taken for a click on the field.
bool ControlUnder(CTacticLevel* level, const D3DXVECTOR2& point) {
  if (level == nullptr) return false;
  for (CUsualCollector* collector : {static_cast<CUsualCollector*>(level), &level->m_SecondCollector}) {
    for (CUpdateObject* object : collector->GetObjects()) {
      auto* element = dynamic_cast<nGUI::iGUIElement*>(object);
      if (element != nullptr && element->IsVisible() && element->HitTest(point, false)) return true;
    }
  }
  return false;
}

bool LeftPressed(const CInput* input) {
  if (input == nullptr) return false;
  for (std::size_t i = 0; i < input->m_Buttons.GetCount(); ++i)
    if (input->m_Buttons[i] == NInput::BC_LEFT_DOWN) return true;
  return false;
}

// Undoes what the hover shows: the unit info screen in use and the hovered troop's health
// bars and damage previews. What the hover decided (the click action, the target cell, the
// hovered creature) stays.
void DropHoverDisplay(CTacticAI& ai) {
  if (ai.m_pLevel != nullptr) ai.m_pLevel->m_pInfoScreen = nullptr;
  if (ai.m_pHoverTroop != nullptr) {
    ai.m_pHoverTroop->HideHealthBars();
    ai.m_pHoverTroop = nullptr;
  }
}

// The left clicks of the frame carry out the click action of the hover. True when a
// click ended the input step.
bool ClickStep(CTacticAI& ai) {
  if (ai.m_pInput == nullptr) return false;
  for (std::size_t i = 0; i < ai.m_pInput->m_Buttons.GetCount(); ++i) {
    if (ai.m_pInput->m_Buttons[i] != NInput::BC_LEFT_DOWN) continue;
    switch (ai.m_nClickAction) {
      case CTacticAI::CA_MOVE:
        if (ai.m_pMovingTroop == nullptr || ai.m_pCurrentTroop == nullptr || ai.m_pField == nullptr ||
            ai.m_nTargetCell >= static_cast<unsigned>(ai.m_pField->GetCellCount())) {
          ai.m_nClickAction = CTacticAI::CA_NOTHING;
          return true;
        }
        CTacticTroop::HideMoveMarkers();
        ai.m_pMovingTroop->MoveTroop(ai.m_pCurrentTroop, ai.m_nTargetCell);
        ShowPicture(ai, CTacticAI::CP_DEFAULT);
        ai.m_pHoveredCreature = nullptr;
        ai.m_nPhase = TP_PLAYER_MOVE;
        return true;
      case CTacticAI::CA_ATTACK:
        if (ai.m_bSpellPending) {
          // The cast or a teleport step; a click that aims at nothing goes on.
          if (ai.SpellClick()) return true;
          continue;
        }
        AttackHovered(ai);
        return true;
      case CTacticAI::CA_ATTACK_STANDARD:
        CTacticTroop::HideMoveMarkers();
        AttackHovered(ai);
        return true;
      default:
        break;  // nothing usable under the cursor, or a friend: the scan goes on
    }
  }
  return false;
}

// What lies under the cursor: a creature, a banner or a cell.
void HoverStep(CTacticAI& ai) {
  D3DXVECTOR3 direction;
  const D3DXVECTOR3 origin = ai.PickCell(direction);
  ai.m_pHoveredCreature = nullptr;
  bool somethingUnder = false;

  if (!(ai.m_bTeleportMode && !ai.m_bTeleportFirstStep)) {
    const D3DXVECTOR3 eye = ai.m_pCamera != nullptr ? ai.m_pCamera->m_vPosition : origin;
    ai.m_creaturePicks.Clear();
    for (int i = 0; i < ai.GetHeroTroopCount(); ++i) AddTroopPicks(ai, ai.HeroTroop(i), eye);
    for (int i = 0; i < ai.GetEnemyTroopCount(); ++i) AddTroopPicks(ai, ai.EnemyTroop(i), eye);
    ai.m_standardPicks.Clear();
    for (CStandard* standard : ai.m_standards) {
      if (standard == nullptr || !standard->IsPickable()) continue;
      if (ai.m_standardPicks.GetCount() >= ai.m_standardPicks.GetCapacity()) break;
      ai.m_standardPicks.Push({standard, DistanceSq(standard->m_vPosition, eye)});
    }
    SortPicks(ai.m_creaturePicks);
    SortPicks(ai.m_standardPicks);

    CStandard* hitStandard = nullptr;
    float standardDistance = 0.0f;
    for (std::size_t i = 0; i < ai.m_standardPicks.GetCount(); ++i) {
      CStandard* standard = ai.m_standardPicks[i].item;
      if (standard->IsHidden() || !standard->PickFlag(origin, direction)) continue;
      hitStandard = standard;
      standardDistance = ai.m_standardPicks[i].key;
      break;
    }

    for (std::size_t i = 0; i < ai.m_creaturePicks.GetCount(); ++i) {
      CTacticCreature* creature = ai.m_creaturePicks[i].item;
      const float distance = ai.m_creaturePicks[i].key;
      // The body as it is drawn, posed at its frame: a box would take the rays beside a near
      // creature's body from the creature behind it, and miss the parts a pose lifts out of it.
      if (!creature->IntersectRay(origin, direction)) continue;
      if (hitStandard != nullptr && standardDistance < distance) {
        HoverStandard(ai, hitStandard);
        return;
      }
      ai.m_pHoveredCreature = creature;
      SetHoverTroop(ai, creature->GetTroop());
      somethingUnder = true;
      if (creature->GetLiveHealth() <= 0) continue;
      ai.UpdateUnitInfo(creature);
      CreatureRules(ai, creature);
      return;
    }
    if (hitStandard != nullptr) {
      HoverStandard(ai, hitStandard);
      return;
    }
  }

  // The ground.
  float x = 0.0f, z = 0.0f;
  const bool hit = CPlayerPick::s_testSeamPickGround(ai.m_pContinent, origin, direction, x, z);
  if (!hit) {
    if (!somethingUnder) ai.RestartBlink();
    if (ai.m_bSpellPending) {
      ai.SpellHoverGround(false);
      return;
    }
    ShowPicture(ai, CTacticAI::CP_DEFAULT);
    ai.m_nClickAction = CTacticAI::CA_NOTHING;
    return;
  }
  ai.m_vGroundPoint = D3DXVECTOR3(x, 0.0f, z);
  const int cell = ai.m_pField != nullptr ? ai.m_pField->GetCellIndex(x, z) : -1;
  const bool inside = ai.m_pField != nullptr && cell >= 0 && cell < ai.m_pField->GetCellCount();
  // Outside the field the target cell is past the last cell.
  ai.m_nTargetCell = inside ? static_cast<unsigned>(cell) : static_cast<unsigned>(-1);
  CTacticCreature* occupant = inside ? ai.m_pField->GetCell(cell).pOccupant : nullptr;
  if (!inside || occupant == nullptr || ai.m_bTeleportMode) {
    if (ai.m_bSpellPending) {
      ai.SpellHoverGround(true);
      return;
    }
    const CTacticTroop* troop = ai.m_pCurrentTroop;
    const bool reachable = inside && troop != nullptr && static_cast<std::size_t>(cell) < troop->m_reachable.GetCount() &&
                           troop->m_reachable[static_cast<std::size_t>(cell)];
    ShowPicture(ai, reachable ? CTacticAI::CP_MOVE : CTacticAI::CP_MOVE_INACTIVE);
    ai.m_nClickAction = reachable ? CTacticAI::CA_MOVE : CTacticAI::CA_NOTHING;
    if (!somethingUnder) ai.RestartBlink();
    return;
  }
  ai.m_pHoveredCreature = occupant;
  SetHoverTroop(ai, occupant->GetTroop());
  CreatureRules(ai, occupant);
}
}  // namespace

void CTacticAI::ProcessPlayerInput() {
  if (m_fFlyTime >= 0.0f) return;

  // Last frame's hover is undone; this frame's hover sets it again.
  DropHoverDisplay(*this);

  // Keys, in the order they came.
  if (m_pInput != nullptr) {
    for (std::size_t i = 0; i < m_pInput->m_Keys.GetCount(); ++i) {
      const NInput::ST_KEY_TYPE event = m_pInput->m_Keys[i];
      if (event.isDown == 0 || event.key == 0) continue;
      if (event.key == m_bSkipKey) {
        NextTroop();
      } else if (event.key == kKeyEscape) {
        if (!ResetTurnState() && m_pLevel != nullptr) m_pLevel->OpenGameMenu();
      } else if (event.key == m_bWaitKey) {
        DelayCurrentTroop();
      }
    }
  }
  // A key that ended the turn leaves this frame's clicks and hover to the next troop's phase.
  if (m_nPhase != TP_PLAYER_TURN) return;

  // Over a control of the battle screen the field is left alone: a click there is the
  // control's only. The control is looked for where the cursor is now.
  if (m_pCursor != nullptr) {
    const std::string state = m_pCursor->GetState();
    if (state == "Use" || state == "NoChange") {
      m_pCursor->SetState(state);
      return;
    }
    if (ControlUnder(m_pLevel, *m_pCursor->GetPosition())) return;
  }

  // A click acts on what lies under the cursor as it is made, not on what the last frame's
  // hover found where the cursor was before: the hover is worked out first, and what it shows
  // undone as at the start of the step, so that the click finds the state a rest there gives.
  if (LeftPressed(m_pInput)) {
    HoverStep(*this);
    DropHoverDisplay(*this);
  }
  if (ClickStep(*this)) return;
  HoverStep(*this);
}
