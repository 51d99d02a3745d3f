// The player's commands in the player's phase: keys, clicks and what lies under the cursor.
// These bodies are placeholders until the player's input is written; they do nothing.
#include "tactic/TacticAI.h"

void CTacticAI::ProcessPlayerInput() {}

D3DXVECTOR3 CTacticAI::PickCell(D3DXVECTOR3& direction) {
  direction = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
  return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CTacticAI::UpdateUnitInfo(CTacticCreature* /*creature*/) {}

void CTacticAI::ShowExpectedDamage(CTacticTroop* /*troop*/, CTacticCreature* /*creature*/, bool /*melee*/,
                                   bool /*forSpell*/) {}
