// Scripted animated objects as the world sees them: made from a house's Saos entry, found
// through WorldNPC, switched by the NPC list's Active/Inactive/Actived, the names that keep
// their bindings or join the water's reflection, and no "!" sign.
#include "world/SAO.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/world/NpcTestEnv.h"

namespace {

// Each test makes its objects through MakeSao, which hands every one of them the same m_Reflection
// list, so a test can tell who joined it. Clips come from Clip and are added by hand, since the
// scripted Animation tables are empty.
class SAOTest : public CNpcTest {
 protected:
  void SetUp() override {
    CNpcTest::SetUp();
    m_Lua.Run(
        "SAO = {"
        "  saoTownGate = { ViewDistance = 40, Enabled = true, Animation = { Active = {}, Talk = {}, Inactive = {} } },"
        "  saoCastle01GateDoors = { ViewDistance = 40, Animation = {} },"
        "  saoHeroShip2 = { ViewDistance = 40, Enabled = true, Animation = {} },"
        "}");
  }
  void TearDown() override {
    // The objects are destroyed while the base fixture's environment is still up;
    // CNpcTest::TearDown runs only after the last one has gone.
    m_Saos.clear();
    CNpcTest::TearDown();
  }
  // A house entry {name, {x, y, z}, rotation, "", {scale}}.
  SAO* MakeSao(const std::string& name, const std::string& scale = "{1, 2, 3}") {
    // Each call overwrites the one global saoEntry, and the object is built from it straight away.
    // If the constructor throws, push_back is never reached and m_Saos stays as it was.
    m_Lua.Run(("saoEntry = {'" + name + "', {4, 0, 5}, 30, '', " + scale + "}").c_str());
    m_Saos.push_back(std::make_unique<SAO>(nScript::Table("saoEntry"), nullptr, &m_Reflection, nullptr));
    return m_Saos.back().get();
  }
  static CSimpleAnimation* Clip(const char* name, int last) {
    ST_ANIM_RANGE range;
    range.m_sName = name;
    range.m_nFirst = 0;
    // Both ends of the range count, so the mesh gets last + 1 frames: Clip("closing", 3) has
    // frames 0 to 3.
    range.m_nLast = last;
    return new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(last + 1)), true);
  }

  // Declared before m_Saos, so the list is destroyed after the objects that take themselves out of
  // it.
  std::list<CReflRenderObject*> m_Reflection;
  std::vector<std::unique_ptr<SAO>> m_Saos;
};

TEST_F(SAOTest, AnEntryMakesAnObjectFoundByItsNameWithoutASign) {
  // The offer is there before the object is made, so the missing sign below cannot be put down to
  // a missing offer.
  m_Lua.Run("Offers.saoTownGate = true");
  SAO* gate = MakeSao("saoTownGate");
  EXPECT_EQ(gate->GetNpcName(), "saoTownGate");
  EXPECT_FLOAT_EQ(gate->GetTalkRadius(), 40.0f);
  EXPECT_TRUE(gate->Enabled());
  EXPECT_EQ(gate->m_vScale, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(gate->m_vRotation.y, 30.0f);
  EXPECT_EQ(NPCCollector::Instance()->FindFirst("saoTownGate"), gate);
  EXPECT_FALSE(gate->IsSignAllowed()) << "the scripted objects never show the sign";
  EXPECT_FALSE(MakeSao("saoCastle01GateDoors")->Enabled()) << "no Enabled: starts disabled";
  // A missing SAO entry is a script error and leaves no list entry behind.
  EXPECT_THROW(MakeSao("saoNowhere"), CGameException);
  // A name still listed here would lead to an object whose constructor never finished.
  EXPECT_EQ(NPCCollector::Instance()->FindFirst("saoNowhere"), nullptr);
}

TEST_F(SAOTest, TheListSwitchesTheStatesAndActivedAnswersAtOnce) {
  SAO* gate = MakeSao("saoTownGate");
  gate->GetClips().GetActiveSet()->AddAnimation(Clip("open", 9), 1);
  gate->GetClips().GetTransitionSet()->AddAnimation(Clip("closing", 3), 1);
  // The pointer is kept so that the clip can be recognised once it becomes the current one.
  CSimpleAnimation* shut = Clip("shut", 5);
  gate->GetClips().GetInactiveSet()->AddAnimation(shut, 1);
  m_Lua.Run("WorldNPC.saoTownGate:Active()");
  EXPECT_EQ(m_Lua.Eval("tostring(WorldNPC.saoTownGate:Actived())"), "true");

  m_Lua.Run("WorldNPC.saoTownGate:Inactive()");
  EXPECT_EQ(m_Lua.Eval("tostring(WorldNPC.saoTownGate:Actived())"), "false") << "before the transition ends";
  EXPECT_TRUE(gate->IsTalking());
  // The closing clip runs from frame 0 to 3, so three steps use it up and the third brings in the
  // shut clip.
  for (int step = 0; step < 3; ++step) gate->FixedUpdate();
  EXPECT_EQ(gate->GetCurrentClip(), shut);
  EXPECT_FALSE(gate->IsTalking());
  EXPECT_EQ(gate->GetClips().GetInactiveCount(), 1);
  EXPECT_EQ(m_Lua.Eval("tostring(WorldNPC.saoTownGate:Actived())"), "false");

  m_Lua.Run("WorldNPC.saoTownGate:Talk()");
  EXPECT_TRUE(gate->GetClips().GetTalkFlag());
  EXPECT_EQ(gate->GetCurrentClip(), shut) << "Talk only sets the flag";
}

TEST_F(SAOTest, BoundGatesWriteBackAndShipsJoinTheReflection) {
  SAO* gate = MakeSao("saoCastle01GateDoors");
  SAO* plain = MakeSao("saoTownGate");
  EXPECT_FALSE(gate->IsCollisionActive());
  gate->SetPosition(D3DXVECTOR3(11.0f, 0.0f, 12.0f));
  gate->UpdateTransform();
  // The entry was made with x = 4, so reading 11 shows that the move was written back to it.
  EXPECT_EQ(gate->m_PositionTable.GetNumber(1, 0.0f), 11.0f) << "its bindings stay in game mode";
  EXPECT_TRUE(plain->m_PositionTable.IsEmpty()) << "other objects let their entries go";

  EXPECT_TRUE(m_Reflection.empty());
  SAO* ship = MakeSao("saoHeroShip2");
  ASSERT_EQ(m_Reflection.size(), 1u);
  // The list holds base class pointers, so the ship is cast to the same base before the addresses
  // are compared.
  EXPECT_EQ(m_Reflection.front(), static_cast<CReflRenderObject*>(ship));
  // The ship was made last, so this destroys it alone; the pointer named ship must not be used
  // afterwards.
  m_Saos.pop_back();
  EXPECT_TRUE(m_Reflection.empty()) << "a dying ship leaves the reflection";
}

}  // namespace
