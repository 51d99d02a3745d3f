// The walk to a talk: a click on a person who offers one starts Dialog.Begin at once within
// the talk radius, else walks the hero to the radius and starts it on arrival (unless the
// person died on the way); the "Use" cursor; the talker's side of the person.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Input.h"
#include "render/Camera.h"
#include "tests/support/FakeWorldHost.h"
#include "tests/world/NpcTestEnv.h"
#include "world/WorldLevel.h"
#include "world/evNPCInfo.h"

namespace {

class NpcTalkTest : public CNpcTest {
 protected:
  void SetUp() override {
    CNpcTest::SetUp();
    m_Lua.Run("Begun = {} function Dialog:Begin(name) Begun[#Begun + 1] = name end");
    CSingleton<CInput>::Instance();
    m_pLevel = std::make_unique<CWorldLevel>();
    m_pLevel->m_pHero = m_pHero.get();
  }
  void TearDown() override {
    m_pLevel->m_pHero = nullptr;
    m_pLevel.reset();
    KillSingleton<CInput>();
    KillSingleton<CCamera>();
    CNpcTest::TearDown();
  }
  void Click(CNpc* npc) {
    evNPCInfo info(npc);
    m_pLevel->OnNpcClick(info);
  }
  std::string Begun() { return m_Lua.Eval("table.concat(Begun, ',')"); }

  CFakeWorldHost m_WorldHost;
  std::unique_ptr<CWorldLevel> m_pLevel;
};

}  // namespace

TEST(NpcTalkRulesTest, ATalkNeedsAnOfferAndARadiusAboveATenth) {
  const struct {
    bool offer;
    float radius;
    bool talks;
  } cases[] = {{true, 0.1f, false}, {true, 0.0f, false}, {true, 0.11f, true}, {false, 150.0f, false}, {true, 150.0f, true}};
  for (const auto& c : cases) EXPECT_EQ(CWorldLevel::OffersTalk(c.offer, c.radius), c.talks) << c.radius;
}

TEST(NpcTalkRulesTest, TheTalkPlaceIsOnTheHerosSideAtTheRadius) {
  const D3DXVECTOR3 place = CWorldLevel::TalkPlace(D3DXVECTOR3(100.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 20.0f);
  EXPECT_NEAR(place.x, 20.0f, 1e-4f);
  EXPECT_NEAR(place.z, 0.0f, 1e-4f);
  const D3DXVECTOR3 diagonal = CWorldLevel::TalkPlace(D3DXVECTOR3(-30.0f, 0.0f, 40.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 5.0f);
  EXPECT_NEAR(diagonal.x, -3.0f, 1e-4f);
  EXPECT_NEAR(diagonal.z, 4.0f, 1e-4f);
}

TEST_F(NpcTalkTest, AClickWithinTheRadiusBeginsTheTalkAtOnce) {
  m_Lua.Run("NPC.Miller.Enabled = true Offers.Miller = true");
  CNpc* miller = MakeNpc("Miller");
  miller->UpdateNow();
  PlaceHero(72.0f, 96.0f);  // 120 away: exactly on the radius
  // Through the NPC's click event, which the level joins (once, however often asked).
  m_pLevel->JoinNpcEvents(true);
  m_pLevel->JoinNpcEvents(true);
  miller->OnClick();
  m_pLevel->JoinNpcEvents(false);
  miller->OnClick();
  EXPECT_EQ(Begun(), "Miller");
  EXPECT_FALSE(m_pLevel->IsWalking());
  EXPECT_EQ(CWorldLevel::GetCurrent(), m_pLevel.get());
}

TEST_F(NpcTalkTest, AClickFromAfarWalksThereAndBeginsOnArrival) {
  m_Lua.Run("NPC.Miller.Enabled = true Offers.Miller = true");
  CNpc* miller = MakeNpc("Miller");
  miller->UpdateNow();
  PlaceHero(200.0f, 0.0f);
  Click(miller);
  EXPECT_EQ(Begun(), "");
  EXPECT_TRUE(m_pLevel->IsWalking());
  EXPECT_TRUE(m_pLevel->m_bDialogPending);
  EXPECT_NEAR(m_pLevel->m_vWalkTarget.x, 120.0f, 1e-3f);
  PlaceHero(120.5f, 0.5f);
  m_pLevel->Update(0.0f);
  EXPECT_EQ(Begun(), "Miller");
  EXPECT_FALSE(m_pLevel->m_bDialogPending);
}

TEST_F(NpcTalkTest, NoOfferNoTalkAndNoUseCursor) {
  m_Lua.Run("NPC.Miller.Enabled = true");
  CNpc* miller = MakeNpc("Miller");
  PlaceHero(10.0f, 0.0f);
  Click(miller);
  evNPCInfo info(miller);
  m_pLevel->OnNpcOver(info);
  EXPECT_EQ(Begun(), "");
  EXPECT_EQ(m_pLevel->GetCursorState(), "Default");
  m_Lua.Run("Offers.Miller = true");
  m_pLevel->OnNpcOver(info);
  EXPECT_EQ(m_pLevel->GetCursorState(), "Use");
  m_pLevel->OnNpcOut(info);
  EXPECT_EQ(m_pLevel->GetCursorState(), "Default");
}

TEST_F(NpcTalkTest, APersonWhoDiesOnTheWayLeavesTheTalkWithoutThem) {
  m_Lua.Run("NPC.Miller.Enabled = true Offers.Miller = true");
  CNpc* miller = MakeNpc("Miller");
  miller->UpdateNow();
  PlaceHero(200.0f, 0.0f);
  Click(miller);
  m_Npcs.clear();  // the town goes while the hero walks
  PlaceHero(120.0f, 0.0f);
  m_pLevel->Update(0.0f);
  EXPECT_EQ(Begun(), "Miller");
  EXPECT_EQ(m_pLevel->m_pPendingNpc, nullptr);
}
