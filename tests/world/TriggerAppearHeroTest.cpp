// The end of the hero's appearance without a device: the sound proxy answers the animation
// queries of the animation it follows from the hero's place, and TrBeginHero walks the
// appearance animation by its root motion until it has finished, then shows the hero.
#include <gtest/gtest.h>

#include <memory>

#include "mesh/SimpleAnimation.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"
#include "world/Hero.h"
#include "world/TrAppearHeroPlayAnimSound.h"
#include "world/TrBeginHero.h"
#include "world/TriggersManager.h"

namespace {

class CAppearGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& /*minX*/, float& /*maxX*/, float& /*minZ*/, float& /*maxZ*/) override { return false; }
};

// An appearance clip of frames 0 .. last over a track walking one unit a frame.
CSimpleAnimation* AppearClip(int last) {
  ST_ANIM_RANGE range;
  range.m_sName = "WarriorAppearance.skm;1;WarriorAppearance.ska";
  range.m_nFirst = 0;
  range.m_nLast = last;
  return new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(last + 1)), true);
}

class TriggerAppearHeroTest : public testing::Test {
 protected:
  void SetUp() override {
    iHeightMap::SetInstance(m_pGround.get());
    m_pManager->MakeCurrent();
    m_pHero->SetGroundPosition(10.0f, 20.0f);
    m_pHero->m_vRotation.y = 30.0f;
    m_pHero->Hide();
  }
  void TearDown() override {
    m_pManager.reset();
    m_pHero.reset();
    iHeightMap::SetInstance(nullptr);
  }

  std::unique_ptr<CAppearGround> m_pGround = std::make_unique<CAppearGround>();
  std::unique_ptr<CHero> m_pHero = std::make_unique<CHero>("Warrior");
  std::unique_ptr<CTriggersManager> m_pManager = std::make_unique<CTriggersManager>(nullptr);
};

TEST_F(TriggerAppearHeroTest, TheSoundProxyStandsAtTheHeroAndFollowsTheAnimation) {
  std::unique_ptr<CSimpleAnimation> clip(AppearClip(9));
  TrAppearHeroPlayAnimSound proxy(clip.get(), nullptr);
  EXPECT_EQ(proxy.m_vPosition, m_pHero->m_vPosition);
  EXPECT_FLOAT_EQ(proxy.m_vRotation.y, 30.0f);
  EXPECT_EQ(proxy.GetAnimName(), "WarriorAppearance.ska");
  EXPECT_FLOAT_EQ(proxy.GetAnimFrameTime(), clip->GetFrameTime());
  EXPECT_FLOAT_EQ(proxy.GetAnimDuration(), clip->GetFrameTime() * 10.0f);
  EXPECT_FLOAT_EQ(proxy.GetAnimProgress(), 0.0f);
  for (int i = 0; i < 5; ++i) clip->FixedUpdate();
  EXPECT_FLOAT_EQ(proxy.GetAnimProgress(), 0.5f);
  EXPECT_FLOAT_EQ(proxy.GetLastAnimProgress(), 0.0f) << "kept by the last update only";
  proxy.Update(0.0f);
  EXPECT_FLOAT_EQ(proxy.GetLastAnimProgress(), 0.5f);
}

TEST_F(TriggerAppearHeroTest, BeginHeroWalksTheAnimationToItsEndThenShowsTheHero) {
  CSimpleAnimation* clip = AppearClip(5);
  clip->Hide();
  auto* trigger = new TrBeginHero(90.0f, clip, nullptr);
  ASSERT_EQ(m_pManager->m_Lists[2].size(), 1u);
  EXPECT_TRUE(clip->IsVisible());
  EXPECT_FLOAT_EQ(clip->m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(clip->m_vPosition.z, 20.0f);
  EXPECT_FLOAT_EQ(clip->m_vRotation.y, 90.0f);
  EXPECT_EQ(trigger->GetSoundProxy()->GetAnimation(), clip);

  int steps = 0;
  // The animation plays on in its scene; the trigger moves it and waits for the end.
  while (steps < 20) {
    clip->FixedUpdate();
    ++steps;
    if (trigger->Step()) break;
    EXPECT_FALSE(m_pHero->IsVisible());
  }
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(m_pHero->IsVisible());
  EXPECT_TRUE(m_pManager->m_Lists[2].empty()) << "the trigger deleted itself";
}

}  // namespace
