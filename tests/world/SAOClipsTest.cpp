// The clips and states of scripted animated objects over meshes without a model: the script
// errors that name what is missing, the active -> transition -> inactive cycle, empty sets,
// and the names with a meaning of their own.
#include "world/SAOClips.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "platform/CRuntime.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A plain clip of frames first..last owning a model-less mesh.
CSimpleAnimation* SaoClip(const char* name, int first, int last) {
  ST_ANIM_RANGE range;
  range.m_sName = name;
  range.m_nFirst = first;
  range.m_nLast = last;
  return new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(last + 1)), true);
}

class SAOClipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CrtSrand(7);
    m_Lua.Run("SAO = { gate = { Animation = { Active = {}, Talk = {}, Inactive = {} }, ViewDistance = 300, "
              "Enabled = false } }");
  }
  // The gate's clips with one clip per set: active "open" 0..9, transition "closing" 0..3
  // and inactive "shut" 0..5.
  std::unique_ptr<SAOClips> MakeGate(bool withTransition = true) {
    auto clips = std::make_unique<SAOClips>("gate", "plain", &m_pSlot);
    clips->GetActiveSet()->AddAnimation(m_pOpen = SaoClip("open", 0, 9), 1);
    if (withTransition) clips->GetTransitionSet()->AddAnimation(m_pClosing = SaoClip("closing", 0, 3), 1);
    clips->GetInactiveSet()->AddAnimation(m_pShut = SaoClip("shut", 0, 5), 1);
    clips->Active();
    return clips;
  }

  CScriptEnv m_Lua;
  CSimpleAnimation* m_pSlot = nullptr;
  CSimpleAnimation* m_pOpen = nullptr;
  CSimpleAnimation* m_pClosing = nullptr;
  CSimpleAnimation* m_pShut = nullptr;
};

TEST_F(SAOClipsTest, AMissingTableIsAScriptErrorNamingIt) {
  struct Case {
    const char* script;
    const char* named;
  };
  const Case cases[] = {
      {"SAO = nil", "no table SAO"},
      {"SAO = 5", "no table SAO"},
      {"SAO = {}", "no table SAO.gate"},
      {"SAO = { gate = 'x' }", "no table SAO.gate"},
      {"SAO = { gate = {} }", "no table SAO.gate.Animation"},
      {"SAO = { gate = { Animation = 1 } }", "no table SAO.gate.Animation"},
  };
  for (const Case& c : cases) {
    m_Lua.Run(c.script);
    try {
      SAOClips clips("gate", "plain", &m_pSlot);
      ADD_FAILURE() << c.script << " was accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(c.named), std::string::npos) << c.script << ": " << std::string(e);
    }
    EXPECT_EQ(m_pSlot, nullptr);
  }
}

TEST_F(SAOClipsTest, ReadsTheEntryAndAcceptsMissingOrEmptyLists) {
  m_Lua.Run("SAO.bare = { Animation = {} }");
  SAOClips bare("bare", "plain", &m_pSlot);
  EXPECT_EQ(bare.GetActiveSet()->GetEntries().size(), 0u);
  EXPECT_FLOAT_EQ(bare.GetViewDistance(), 0.0f);
  EXPECT_FALSE(bare.IsEnabled()) << "an object without Enabled starts disabled, as an NPC does";
  // Nothing to play: the slot stays empty through every state and step.
  bare.Inactive();
  bare.Step();
  EXPECT_EQ(m_pSlot, nullptr);
  EXPECT_FALSE(bare.Actived());

  SAOClips gate("gate", "plain", &m_pSlot);
  EXPECT_FLOAT_EQ(gate.GetViewDistance(), 300.0f);
  EXPECT_FALSE(gate.IsEnabled());
  EXPECT_TRUE(gate.Actived());
  EXPECT_EQ(gate.GetTalkMode(), SAOClips::TM_IDLE);
}

TEST_F(SAOClipsTest, InactivePlaysTheTransitionOnceThenSettlesInTheInactiveClips) {
  std::unique_ptr<SAOClips> gate = MakeGate();
  EXPECT_EQ(m_pSlot, m_pOpen);
  EXPECT_EQ(gate->GetCurrentSet(), gate->GetActiveSet());

  gate->Inactive();
  // Answered at once, before the transition has ended.
  EXPECT_FALSE(gate->Actived());
  EXPECT_EQ(m_pSlot, m_pClosing);
  EXPECT_EQ(m_pClosing->GetCurrentFrame(), 0);
  EXPECT_EQ(gate->GetTalkMode(), SAOClips::TM_TRANSITION);
  EXPECT_EQ(gate->GetInactiveCount(), 0);

  // Frames 1, 2, 3: the last one ends the transition.
  for (int step = 1; step < 3; ++step) {
    gate->Step();
    EXPECT_EQ(m_pSlot, m_pClosing) << "step " << step;
  }
  gate->Step();
  EXPECT_EQ(m_pSlot, m_pShut);
  EXPECT_EQ(m_pShut->GetCurrentFrame(), 0);
  EXPECT_FALSE(gate->Actived());
  EXPECT_EQ(gate->GetTalkMode(), SAOClips::TM_IDLE);
  EXPECT_EQ(gate->GetInactiveCount(), 1);

  // Staying inactive counts nothing more.
  for (int step = 0; step < 20; ++step) gate->Step();
  EXPECT_EQ(gate->GetInactiveCount(), 1);
  EXPECT_EQ(m_pSlot, m_pShut);

  // Active returns from anywhere; a new Inactive starts counting again.
  gate->Active();
  EXPECT_TRUE(gate->Actived());
  EXPECT_EQ(m_pSlot, m_pOpen);
  gate->Inactive();
  EXPECT_EQ(gate->GetInactiveCount(), 0);
  gate->Active();
  EXPECT_EQ(gate->GetTalkMode(), SAOClips::TM_IDLE);
  for (int step = 0; step < 20; ++step) gate->Step();
  EXPECT_EQ(gate->GetInactiveCount(), 0);
  EXPECT_TRUE(gate->Actived());
}

TEST_F(SAOClipsTest, ActionAndTalkJumpWithoutATransition) {
  std::unique_ptr<SAOClips> gate = MakeGate();
  gate->Talk();
  EXPECT_TRUE(gate->GetTalkFlag());
  EXPECT_EQ(m_pSlot, m_pOpen);
  EXPECT_TRUE(gate->Actived());

  gate->Action();
  EXPECT_EQ(m_pSlot, m_pShut);
  EXPECT_EQ(gate->GetTalkMode(), SAOClips::TM_IDLE);
  EXPECT_EQ(gate->GetInactiveCount(), 0);
  EXPECT_TRUE(gate->Actived());  // only Inactive and Active change the state
}

TEST_F(SAOClipsTest, ATransitionWithoutClipsEndsAtOnce) {
  std::unique_ptr<SAOClips> gate = MakeGate(false);
  gate->Inactive();
  EXPECT_EQ(m_pSlot, m_pShut);
  EXPECT_EQ(gate->GetTalkMode(), SAOClips::TM_IDLE);
  EXPECT_EQ(gate->GetInactiveCount(), 1);
  EXPECT_FALSE(gate->Actived());
}

TEST_F(SAOClipsTest, DyingClipsLeaveTheSlotEmpty) {
  std::unique_ptr<SAOClips> gate = MakeGate();
  ASSERT_NE(m_pSlot, nullptr);
  gate.reset();
  EXPECT_EQ(m_pSlot, nullptr);
}

TEST_F(SAOClipsTest, NamesWithAMeaningOfTheirOwn) {
  struct Case {
    const char* name;
    bool overlay, bound, reflected, shadow;
  };
  const Case cases[] = {
      {"saoMagicBarrier", true, true, false, true},
      {"saoCastle01GateDoors", false, true, false, true},
      {"saoSuspensionBridge", false, true, false, true},
      {"saoGateToZ13_Doors", false, true, false, true},
      {"saoCastle14GateDoors", false, true, false, true},
      {"saoCastle19GateDoors", false, true, false, true},
      {"saoBridgeBroken3", false, true, false, true},
      {"saoCastle21GateDoors", false, true, false, true},
      {"saoBridgeToVarnholt", false, true, false, true},
      {"saoBridgeToVarnholtBroken", false, true, false, true},
      {"saoCastle06GateDoors", false, true, false, true},
      {"saoHeroShip2", false, false, true, true},
      {"saoCont2Ship1", false, false, true, true},
      {"saoCont2Ship2", false, false, true, true},
      {"saoCont2Ship3", false, false, true, true},
      {"saoLiftCabinUp", false, false, false, false},
      {"saoLiftCabinDown", false, false, false, false},
      {"saoTownGate", false, false, false, true},
      {"saocastle01gatedoors", false, false, false, true},  // names are exact
      {"", false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SAOClips::IsOverlay(c.name), c.overlay) << c.name;
    EXPECT_EQ(SAOClips::KeepsBindings(c.name), c.bound) << c.name;
    EXPECT_EQ(SAOClips::IsReflected(c.name), c.reflected) << c.name;
    EXPECT_EQ(SAOClips::CastsShadow(c.name), c.shadow) << c.name;
  }
}

}  // namespace
