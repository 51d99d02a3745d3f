// A battle creature loaded from a small unit table over a generated model: its clip sets
// (with the fall-backs of the death and cast lists), its box, its effect by side, its
// battle params, its shadow (drawn under it) and its bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mesh/SimpleAnimation.h"
#include "platform/CRuntime.h"
#include "render/Effect.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tests/render/FontFixture.h"
#include "tests/mesh/FigureShadowProbe.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/CreatureTestEnv.h"
#include "tests/world/ModelBytes.h"

namespace {

// A wolf whose death list is only "Death" and whose cast list is "Cast" (a "CastTactical"
// list is there too, and loses); the key frames tell the lists apart.
constexpr const char* CREATURE_LOAD_UNITS = R"(
Unit = { Wolf = { Animation = {
  WaitTactical = { { "wolfclip", 0, 0, 2, 1 } },
  MoveTactical = { { "wolfclip", 0, 1, 2, 1 } },
  Attack = { { "wolfclip", 0, 1, 2, 1 } },
  RangeAttack = { { "wolfclip", 0, 2, 2, 1 } },
  Defense = { { "wolfclip", 0, 1, 2, 1 } },
  Death = { { "wolfclip", 0, 2, 2, 1 } },
  Cast = { { "wolfclip", 0, 1, 2, 1 } },
  CastTactical = { { "wolfclip", 0, 2, 2, 1 } },
} } }
)";

class TacticCreatureLoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pEnv = std::make_unique<CRenderTestEnv>(32, 32);
    if (!s_pEnv->Ready()) return;
    const std::vector<nGdlTest::ST_GDL_FRAME_DESC> frames = {{0, 0}, {1, 0}, {2, 0}};
    nGdlTest::ST_GDL_MODEL_DESC model;
    model.m_Nodes = {nGdlTest::AnimatedQuad("wolf", -1, 0, 1, 2, 0, {0, 0.1f, 0.2f}, frames)};
    const float min[3] = {-1, 0, -0.5f}, max[3] = {1, 2, 0.5f};
    nModelWrite::SetBoxFromBounds(model, min, max);
    const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
    s_pEnv->Add("creature.fx", TEXTURE_ONLY_EFFECT)
        .Add("creatureenemy.fx", TEXTURE_ONLY_EFFECT)
        .Add("unittoshadow.fx", ContentFile("unitToShadow.fx"))
        .Add("unitsshadow.fx", ContentFile("unitsShadow.fx"))
        .Add("healthbar3d.fx", TEXTURE_ONLY_EFFECT)
        .Add("objectsnodiffuse.fx", TEXTURE_ONLY_EFFECT)
        .Add("iskull.dds", MakeFontDds(4))
        .Add("wolfclip.gdl", std::string(bytes.begin(), bytes.end()));
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() { s_pEnv.reset(); }

  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    CrtSrand(5);
    m_pCreatures = std::make_unique<CCreatureTestEnv>();
    m_pCreatures->m_Lua.Run(CREATURE_LOAD_UNITS);
  }
  void TearDown() override { m_pCreatures.reset(); }

  static inline std::unique_ptr<CRenderTestEnv> s_pEnv;
  std::unique_ptr<CCreatureTestEnv> m_pCreatures;
};

int CreatureLoadKey(StackAnim* set) {
  return set != nullptr && !set->GetEntries().empty() ? set->GetEntries().front().m_pAnimation->GetCritKey() : -1;
}

TEST_F(TacticCreatureLoadTest, ReadsItsSetsBoxAndParamsFromTheUnitTables) {
  const std::string params =
      "{Health = 12.7, RangeAttackObjectID = 2, AttackMaterial = 'claw', DefenseMaterial = 'fur', "
      "Blood = { {3.9, 1.5, 90, 'red.psp'}, 'not an entry', {0, 0, 45, 'dark.psp'} }}";
  CTacticCreature* wolf = m_pCreatures->Troop(1, 1, params)->m_live[0];

  EXPECT_EQ(wolf->GetMaxHealth(), 12);
  EXPECT_EQ(wolf->GetHealth(), 12);
  EXPECT_FLOAT_EQ(wolf->GetHealthRatio(), 1.0f);
  EXPECT_EQ(m_pCreatures->m_Lua.Eval("TroopUnderTest.Units[1].BattleParams.TabHealth"), "12");
  EXPECT_EQ(wolf->GetShotObjectIndex(), 2);
  EXPECT_EQ(wolf->GetAttackMaterial(), "claw");
  EXPECT_EQ(wolf->GetDefenseMaterial(), "fur");
  EXPECT_EQ(wolf->GetCriticalText(), "Critical!");
  ASSERT_EQ(wolf->GetBloodEntries().size(), 2u) << "an entry that is no table is skipped";
  EXPECT_EQ(wolf->GetBloodEntries()[0].m_nDelay, 3);
  EXPECT_FLOAT_EQ(wolf->GetBloodEntries()[0].m_fHeight, 1.5f);
  EXPECT_FLOAT_EQ(wolf->GetBloodEntries()[1].m_fAngle, 45.0f);
  EXPECT_EQ(wolf->GetBloodEntries()[1].m_sFile, "dark.psp");

  // The wait set plays at once; death falls back to "Death", cast takes "Cast".
  EXPECT_EQ(wolf->GetCurrentSet(), wolf->GetWaitSet());
  ASSERT_NE(wolf->GetCurrentAnimation(), nullptr);
  EXPECT_TRUE(wolf->GetWaitSet()->Contains(wolf->GetCurrentAnimation()));
  EXPECT_EQ(CreatureLoadKey(wolf->GetDeathSet()), 2);
  EXPECT_EQ(CreatureLoadKey(wolf->GetCastSet()), 1);
  EXPECT_EQ(CreatureLoadKey(wolf->GetShotSet()), 2);

  // The enemy's clips are drawn with "CreatureEnemy".
  CEffect* effect = wolf->GetCurrentAnimation()->GetEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetName(), "CreatureEnemy");

  // The box of the move set's first clip.
  EXPECT_FLOAT_EQ(wolf->GetBoxHeight(), 2.0f);
  EXPECT_FLOAT_EQ(wolf->GetBoxWidth(), 2.0f);
  EXPECT_NE(wolf->GetShadow(), nullptr);
  EXPECT_NE(wolf->GetHealthBar(), nullptr);
  EXPECT_TRUE(CTacticCreature::IsPlayDefenseRegistered());
}

TEST_F(TacticCreatureLoadTest, VictoryIsMadeOnDemandWithThePlainEffect) {
  m_pCreatures->m_Lua.Run("Unit.Wolf.Animation.Victory = { { 'wolfclip', 0, 1, 2, 1 } }");
  CTacticCreature* wolf = m_pCreatures->Troop(1, 1)->m_live[0];
  EXPECT_EQ(wolf->GetVictorySet(), nullptr);
  wolf->PlayVictory();
  ASSERT_NE(wolf->GetVictorySet(), nullptr);
  EXPECT_EQ(wolf->GetCurrentSet(), wolf->GetVictorySet());
  EXPECT_EQ(wolf->GetState(), CS_VICTORY);
  ASSERT_NE(wolf->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(wolf->GetCurrentAnimation()->GetEffect()->GetName(), "Creature");
  CCreatureTestEnv::StepWhile(wolf, CS_VICTORY);
  EXPECT_EQ(wolf->GetState(), CS_IDLE);
}

// A creature in view draws its shadow on the ground under it, thrown away from the light.
TEST_F(TacticCreatureLoadTest, ACreatureInViewCastsItsShadow) {
  CTacticCreature* wolf = m_pCreatures->Troop(0, 1)->m_live[0];
  wolf->m_vPosition = D3DXVECTOR3(10, 0, 20);
  wolf->m_vRotation = D3DXVECTOR3(0, 0, 0);
  wolf->m_bPositionDirty = wolf->m_bRotationDirty = true;
  CFigureShadowProbe probe(*s_pEnv, 32, wolf->m_vPosition);
  wolf->Update(0.0f);
  ASSERT_TRUE(wolf->IsPickable()) << "in view";
  EXPECT_GT(probe.Darkening([wolf] { wolf->Render(); }, 1.5f, 1.5f), 30);
}

}  // namespace
