#pragma once
// Battle creatures without a device for the creature tests: troops from fixture tables on a
// hex field (CTroopTestEnv), and clip sets over meshes without a model whose frame ranges
// and key frames the test chooses.
#include <string>
#include <vector>

#include "mesh/CritKeyAnimation.h"
#include "mesh/StackAnim.h"
#include "script/LuaArrayRecords.h"
#include "tactic/TacticCreature.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/tactic/TroopTestEnv.h"

// A clip {first, key, last} over a standing mesh of last + 1 frames.
struct ST_CREATURE_CLIP {
  int first = 0;
  int key = 0;
  int last = 0;
};

class CCreatureTestEnv : public CTroopTestEnv {
 public:
  CCreatureTestEnv() { m_Lua.Run("LocalTexts = { tCriticalHit = 'Critical!' }"); }

  // One troop of n creatures of the side; params overrides as a Lua table text.
  CTacticTroop* Troop(int side, int n, const std::string& overrides = "{}") {
    return MakeSide(side, {"MakeTroop('Wolf', " + std::to_string(n) + ", " + overrides + ")"});
  }

  // A one-clip set playing into the creature's slot.
  static StackAnim* Set(CTacticCreature* creature, const ST_CREATURE_CLIP& clip) {
    auto* set = new StackAnim(creature->GetAnimationSlot());
    ST_NAME_INT3 record;
    record.m_sName = "clip";
    record.m_nValues[0] = clip.first;
    record.m_nValues[1] = clip.key;
    record.m_nValues[2] = clip.last;
    std::vector<D3DXVECTOR3> still(static_cast<std::size_t>(clip.last + 1), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    set->AddAnimation(new CCritKeyAnimation(record, new CTrackMesh(still), true), 1);
    return set;
  }

  // Gives the creature every set: wait {0,0,9}, move {0,0,9}, attack {0,4,9}, shot
  // {0,3,7}, defence {0,2,5}, death {0,3,8}, cast {0,2,6}; then the wait set plays.
  static void GiveSets(CTacticCreature* creature) {
    creature->SetAnimSet(CTacticCreature::AS_WAIT, Set(creature, {0, 0, 9}));
    creature->SetAnimSet(CTacticCreature::AS_MOVE, Set(creature, {0, 0, 9}));
    creature->SetAnimSet(CTacticCreature::AS_ATTACK, Set(creature, {0, 4, 9}));
    creature->SetAnimSet(CTacticCreature::AS_SHOT, Set(creature, {0, 3, 7}));
    creature->SetAnimSet(CTacticCreature::AS_DEFENSE, Set(creature, {0, 2, 5}));
    creature->SetAnimSet(CTacticCreature::AS_DEATH, Set(creature, {0, 3, 8}));
    creature->SetAnimSet(CTacticCreature::AS_CAST, Set(creature, {0, 2, 6}));
    creature->SetIdle();
  }

  // Fixed steps until the state is left or the limit is reached; the steps taken.
  static int StepWhile(CTacticCreature* creature, int state, int limit = 200) {
    int steps = 0;
    while (creature->GetState() == state && steps < limit) {
      creature->FixedUpdate();
      ++steps;
    }
    return steps;
  }
};
