// The blood of a hit: where each entry sprays, its start delay, and the blood object that
// takes its finished systems out of the scene and then deletes itself.
#include "tactic/Blood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "mesh/ParticleSystem.h"
#include "render/UpdateRenderList.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/DemoParticles.h"

namespace {

ST_BLOOD_ENTRY BloodEntry(int delay, float height, float angle) {
  ST_BLOOD_ENTRY entry;
  entry.m_nDelay = delay;
  entry.m_fHeight = height;
  entry.m_fAngle = angle;
  entry.m_sFile = "blood.psp";
  return entry;
}

class BloodTest : public testing::Test {
 protected:
  void SetUp() override {
    // Emits for a tenth of a second; its particles live a fifth.
    m_Env.Add("blood.psp", PspText({{"TimeToEmit", "0.1"}, {"MinPartLifeTime", "0.2"}, {"MaxPartLifeTime", "0.2"}}));
    // Stored lower-cased, as the content build stores every name.
    m_Env.Add("particles/blood.psp", ContentFile("particles/Blood.psp") + DEMO_PARTICLES_UNDRAWN);
    m_Env.Mount();
  }
  void Frame() {
    const float step = FIXED_STEP_MS;
    m_List.UpdateAll(&step);
  }

  CParticleTestEnv m_Env;
  std::unique_ptr<UpdateRenderList> m_pList = std::make_unique<UpdateRenderList>();
  UpdateRenderList& m_List = *m_pList;
};

}  // namespace

TEST(BloodSpray, EntriesSprayTowardTheAttackerTurnedInThePlaneOfTheBlow) {
  const D3DXVECTOR3 hit(5, 0, 5);
  const D3DXVECTOR3 attacker(15, 2, 5);
  struct {
    float angle;
    D3DXVECTOR3 expected;  // normalised
  } cases[] = {
      {90, D3DXVECTOR3(1, 0, 0)},   // straight back at the attacker (raised by the entry's 2)
      {0, D3DXVECTOR3(0, -1, 0)},   // a quarter one way in the vertical plane of the blow
      {180, D3DXVECTOR3(0, 1, 0)},  // a quarter the other way
      {135, D3DXVECTOR3(0.70710677f, 0.70710677f, 0)},
  };
  for (const auto& c : cases) {
    const ST_BLOOD_ENTRY entry = BloodEntry(0, 2, c.angle);
    const D3DXVECTOR3 start = CBlood::SprayStart(hit, entry);
    EXPECT_FLOAT_EQ(start.y, 2.0f);
    D3DXVECTOR3 direction = CBlood::SprayDirection(hit, attacker, entry);
    EXPECT_NEAR(D3DXVec3Length(&direction), 10.0f, 1e-4f) << c.angle;
    D3DXVec3Normalize(&direction, &direction);
    EXPECT_NEAR(direction.x, c.expected.x, 1e-5f) << c.angle;
    EXPECT_NEAR(direction.y, c.expected.y, 1e-5f) << c.angle;
    EXPECT_NEAR(direction.z, c.expected.z, 1e-5f) << c.angle;
  }
  // A blow from straight above has no plane: the spray goes straight up at the attacker.
  const D3DXVECTOR3 above = CBlood::SprayDirection(hit, D3DXVECTOR3(5, 10, 5), BloodEntry(0, 0, 0));
  EXPECT_FLOAT_EQ(above.y, 10.0f);
  EXPECT_FLOAT_EQ(above.x, 0.0f);
}

TEST_F(BloodTest, SystemsLeaveWhenFinishedAndTheBloodDeletesItself) {
  auto* blood = new CBlood(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0),
                           {BloodEntry(0, 1, 90), BloodEntry(4, 1, 45), BloodEntry(-7, 1, 90)}, &m_List);
  ASSERT_EQ(blood->GetSystems().size(), 3u);
  EXPECT_EQ(m_List.GetCount(), 4u);  // the blood and its three systems
  const NParticleSystem::CParticleSystem* late = *std::next(blood->GetSystems().begin());
  const NParticleSystem::CParticleSystem* negative = blood->GetSystems().back();
  EXPECT_EQ(late->m_OriginPos.m_Value, D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(late->m_sName, "BloodPS");

  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_GT(negative->GetAliveCount(), 0);  // a negative delay starts at once
  EXPECT_EQ(late->GetAliveCount(), 0);      // still waiting its four steps

  // Emission 0.1 s and lives of 0.2 s: the late system is done after some ten frames; the
  // blood deletes itself in the update that removes its last system.
  int frames = 3;
  while (m_List.GetCount() > 0 && frames < 100) {
    if (m_List.GetCount() == 2) {
      EXPECT_EQ(blood->GetSystems().front(), late);
    }
    Frame();
    ++frames;
  }
  EXPECT_EQ(m_List.GetCount(), 0u);
  EXPECT_GT(frames, 10);
}

TEST_F(BloodTest, BloodWithoutEntriesGoesAtItsFirstUpdate) {
  new CBlood(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), {}, &m_List);
  EXPECT_EQ(m_List.GetCount(), 1u);
  Frame();
  EXPECT_EQ(m_List.GetCount(), 0u);
}

TEST_F(BloodTest, AMissingDefinitionLeavesNothingBehind) {
  ST_BLOOD_ENTRY missing = BloodEntry(0, 0, 90);
  missing.m_sFile = "none.psp";
  EXPECT_ANY_THROW(CBlood(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), {BloodEntry(0, 0, 90), missing}, &m_List));
  EXPECT_EQ(m_List.GetCount(), 0u);
}

TEST_F(BloodTest, TheDemoBloodSpraysAndIsGoneWithinASecond) {
  ST_BLOOD_ENTRY entry = BloodEntry(3, 0.3f, 60);
  entry.m_sFile = "particles/Blood.psp";
  const CBlood* blood = new CBlood(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), {entry}, &m_List);
  int most = 0;
  for (int i = 0; i < 30 && m_List.GetCount() > 0; ++i) {
    most = std::max(most, blood->GetSystems().front()->GetAliveCount());
    Frame();
  }
  EXPECT_GT(most, 10);
  EXPECT_EQ(m_List.GetCount(), 0u);
}
