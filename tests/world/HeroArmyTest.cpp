// The hero's army on the offscreen device: a figure per creature of HeroArmy.Troops in the
// formation around the hero, the standard on the first of each troop, rebuilds that reuse
// figures, and the follow states of a figure as the hero walks.
#include "world/HeroArmy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/FileSystemArchive.h"
#include "core/UsualCollector.h"
#include "mesh/MO3DManager.h"
#include "mesh/SimpleAnimation.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "tests/render/ImageFixture.h"
#include "tests/mesh/FigureShadowProbe.h"
#include "tests/support/ContentFile.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/world/ModelBytes.h"
#include "world/Hero.h"
#include "world/WorldHeroCreature.h"

namespace {

// Creatures without clips (they stand where they are put), a banner of three frames, and
// an army of the hero, three wolves and a bear.
constexpr const char* HERO_ARMY_SCRIPT = R"(
Unit = { Wolf = { Animation = { WaitWorld = {}, MoveWorld = {} } },
         Bear = { Animation = { WaitWorld = {}, MoveWorld = {} } } }
Standard = { Banner = { WorldFileName = "flag" } }
HeroArmy = {
  Standard = "Banner",
  Forming = { w = 10, h = 6 },
  Troops = { { Unit = "Hero", Units = { 1 } }, { Unit = "Wolf", Units = { 1, 1, 1 } }, { Unit = "Bear", Units = { 1 } } },
  Init = function(self) self.inits = (self.inits or 0) + 1 end,
}
)";

// A quad standing in a box 2 wide, 2 high and 1 deep, wearing the texture.
std::string HeroArmyBoxedModel(const std::string& texture = "") {
  nGdlTest::ST_GDL_MODEL_DESC model;
  model.m_Nodes = {nGdlTest::StaticQuad("wolf", -1, 0, 1, 2)};
  model.m_Nodes[0].m_Groups = {{nGdlTest::Material(2, 0, texture)}};
  const float min[3] = {-1, 0, 0}, max[3] = {1, 2, 1};
  nModelWrite::SetBoxFromBounds(model, min, max);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

class HeroArmyTest : public testing::Test {
 protected:
  // One device and archive for the suite: making a device is the slow part.
  static void SetUpTestSuite() {
    s_pEnv = std::make_unique<CRenderTestEnv>(32, 32);
    if (!s_pEnv->Ready()) return;
    const std::vector<nGdlTest::ST_GDL_FRAME_DESC> frames = {{0, 0}, {1, 0}, {2, 0}};
    s_pEnv->Add("standard.fx", TEXTURE_ONLY_EFFECT)
        .Add("creature.fx", TEXTURE_ONLY_EFFECT)
        .Add("unitsshadow.fx", ContentFile("unitsShadow.fx"))
        .Add("unittoshadow.fx", ContentFile("unitToShadow.fx"))
        .Add("flag.gdl", WorldModelBytes({nGdlTest::AnimatedQuad("cloth", -1, 0, 1, 2, 0, {0, 0.1f, 0.2f}, frames)}))
        .Add("wolfstand.gdl", HeroArmyBoxedModel())
        .Add("wolfred.gdl", HeroArmyBoxedModel("wolfred.tga"))
        .Add("wolfred.tga", MakeSolidTga(2, 2, 0xFFFF0000u));
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() { s_pEnv.reset(); }

  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    m_pScripts = std::make_unique<fs::FileSystemArchive>();
    m_Lua.Run(HERO_ARMY_SCRIPT);
    m_pHero = new CHero("Warrior", m_pCollector.get());
    m_pHero->SetPosition({100, 0, 50});
    m_pHero->m_vRotation.y = 90.0f;  // facing +x
  }
  void TearDown() override {
    delete CHeroArmy::Instance();
    m_pCollector->DeleteOwnedObjects();
    KillSingleton<CMO3DManager>();
    m_pScripts.reset();
  }

  // The figures' creature names and standards, in order ("Wolf*" carries the standard).
  static std::vector<std::string> Roll(const CHeroArmy& army) {
    std::vector<std::string> roll;
    for (const CWorldHeroCreature* f : army.GetFigures()) roll.push_back(f->GetCreatureName() + (f->HasStandard() ? "*" : ""));
    return roll;
  }

  // An army of one wolf whose clip is the red test quad, without its standard, facing +z.
  CWorldHeroCreature* LoneRedWolf() {
    m_Lua.Run("Unit.Wolf.Animation.WaitWorld = { { 'wolfred', 0, 0, 1 } } HeroArmy.Troops = { { Unit = 'Wolf', Units = { 1 } } }");
    auto* army = new CHeroArmy(m_pCollector.get());
    CWorldHeroCreature* wolf = army->GetFigures().front();
    wolf->RemoveStandard();
    wolf->m_vRotation.y = 0.0f;
    wolf->m_bRotationDirty = true;
    return wolf;
  }

  static inline std::unique_ptr<CRenderTestEnv> s_pEnv;
  CScriptEnv m_Lua;
  std::unique_ptr<fs::FileSystemArchive> m_pScripts;
  std::unique_ptr<CUsualCollector> m_pCollector = std::make_unique<CUsualCollector>();
  CHero* m_pHero = nullptr;
};

}  // namespace

TEST_F(HeroArmyTest, AFigurePerCreatureInFormationWithTheStandardOnEachTroopsFirst) {
  auto* army = new CHeroArmy(m_pCollector.get());
  EXPECT_EQ(CHeroArmy::Instance(), army);
  EXPECT_EQ(m_Lua.Eval("HeroArmy.inits"), "1");
  EXPECT_EQ(army->GetStandardModel(), "flag");
  EXPECT_EQ(Roll(*army), (std::vector<std::string>{"Wolf*", "Wolf", "Wolf", "Bear*"}));
  for (const CWorldHeroCreature* figure : army->GetFigures()) {
    // The offset lies in the formation's rectangle, turned by the hero's yaw: with the
    // hero facing +x the depth runs along +x and the width along -z.
    const D3DXVECTOR3& o = figure->GetFormationOffset();
    EXPECT_LE(std::fabs(o.x), 5.0f);
    EXPECT_GE(o.z, 0.0f);
    EXPECT_LE(o.z, 6.0f);
    EXPECT_NEAR(figure->m_vPosition.x, 100 + o.z, 1e-3f);
    EXPECT_NEAR(figure->m_vPosition.z, 50 - o.x, 1e-3f);
    EXPECT_EQ(figure->GetFollowState(), CWorldHeroCreature::FOLLOW_IDLE);
  }
  EXPECT_EQ(m_pCollector->GetCount(), 1u + 4u) << "the hero and the lent figures";
}

TEST_F(HeroArmyTest, RebuildReusesTheFiguresOfACreatureAndMovesTheStandard) {
  auto* army = new CHeroArmy(m_pCollector.get());
  const std::vector<CWorldHeroCreature*> before(army->GetFigures().begin(), army->GetFigures().end());
  // Two bears and one wolf now: the standard-bearing wolf and the bear stay, one bear is new,
  // two wolves go.
  m_Lua.Run("HeroArmy.Troops = { { Unit = 'Bear', Units = { 1, 1 } }, { Unit = 'Wolf', Units = { 1 } } }");
  army->Rebuild();
  std::vector<CWorldHeroCreature*> after(army->GetFigures().begin(), army->GetFigures().end());
  EXPECT_EQ(Roll(*army), (std::vector<std::string>{"Bear*", "Bear", "Wolf*"}));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[3]);
  EXPECT_EQ(after[2], before[0]);
  EXPECT_EQ(std::set<CWorldHeroCreature*>(before.begin(), before.end()).count(after[1]), 0u);
  EXPECT_EQ(m_pCollector->GetCount(), 1u + 3u) << "the figures that went left the collector";

  // Two troops of one bear each: the first takes the bearer, the second the other bear,
  // which is given a standard of its own.
  m_Lua.Run("HeroArmy.Troops = { { Unit = 'Bear', Units = { 1 } }, { Unit = 'Bear', Units = { 1 } } }");
  army->Rebuild();
  EXPECT_EQ(Roll(*army), (std::vector<std::string>{"Bear*", "Bear*"}));
  EXPECT_EQ(army->GetFigures().front(), after[0]);
  EXPECT_EQ(army->GetFigures().back(), after[1]);
  // A wolf again, alone in its troop: a new figure, with its standard; the second bear
  // leaves its standard when it is no troop's first.
  m_Lua.Run("HeroArmy.Troops = { { Unit = 'Bear', Units = { 1, 1 } }, { Unit = 'Wolf', Units = {} } }");
  army->Rebuild();
  EXPECT_EQ(Roll(*army), (std::vector<std::string>{"Bear*", "Bear"}));
}

TEST_F(HeroArmyTest, AFigureWalksWhenTheWalkingHeroLeavesItBehindAndStopsWithTheHero) {
  m_Lua.Run("HeroArmy.Troops = { { Unit = 'Wolf', Units = { 1 } } }");
  auto* army = new CHeroArmy(m_pCollector.get());
  CWorldHeroCreature* wolf = army->GetFigures().front();
  wolf->FixedUpdate();
  EXPECT_EQ(wolf->GetFollowState(), CWorldHeroCreature::FOLLOW_IDLE) << "the hero stands";
  // The hero walks ahead, away from the figure: the figure is behind and walks to its slot.
  m_pHero->PlayMove();
  m_pHero->SetPosition({120, 0, 50});
  wolf->FixedUpdate();
  EXPECT_EQ(wolf->GetFollowState(), CWorldHeroCreature::FOLLOW_IDLE) << "behind the hero, near enough";
  m_pHero->SetPosition({100 + 6000, 0, 50});
  wolf->FixedUpdate();
  EXPECT_EQ(wolf->GetFollowState(), CWorldHeroCreature::FOLLOW_WALK) << "the slot is far away";
  m_pHero->PlayWait();
  wolf->FixedUpdate();
  EXPECT_EQ(wolf->GetFollowState(), CWorldHeroCreature::FOLLOW_IDLE);
  // The hero walks past the figure: just behind it, the figure now ahead of the hero.
  m_pHero->PlayMove();
  m_pHero->SetPosition({wolf->m_vPosition.x - 2, 0, wolf->m_vPosition.z + 1});
  wolf->FixedUpdate();
  EXPECT_EQ(wolf->GetFollowState(), CWorldHeroCreature::FOLLOW_CATCH_UP);
}

// Each figure is a mover among the world's objects while the collision grid is ready: not
// static, type 0, registered, its radius half its box's bottom diagonal; the figures that
// go take their objects out of the grid. Without a ready grid a figure has none.
TEST_F(HeroArmyTest, FiguresAreRegisteredMoversOfTheCollisionGrid) {
  m_Lua.Run("Unit.Wolf.Animation.WaitWorld = { { 'wolfstand', 0, 0, 1 } }");
  auto* collisions = NCollisionDetection::CollisionManager::Instance();
  collisions->Init(1000.0f, -1000.0f, 2000.0f, 2000.0f, 200, 200, 0);
  const std::size_t before = collisions->Objects().size();
  auto* army = new CHeroArmy(m_pCollector.get());
  ASSERT_EQ(army->GetFigures().size(), 4u);
  EXPECT_EQ(collisions->Objects().size(), before + 4);
  for (CWorldHeroCreature* figure : army->GetFigures()) {
    const NCollisionDetection::CollideObject* object = figure->GetCollideObject();
    ASSERT_NE(object, nullptr) << figure->GetCreatureName();
    EXPECT_FALSE(object->IsStatic());
    EXPECT_EQ(object->GetType(), 0);
    EXPECT_EQ(object->GetOwner(), static_cast<iCollideOwner*>(figure));
    figure->UpdateTransform();
    EXPECT_FLOAT_EQ(object->GetRadius(), figure->GetRadius());
  }
  // The wolf's clip is 2 wide and 1 deep on the ground, twice as large in the world.
  EXPECT_NEAR(army->GetFigures().front()->GetCollideObject()->GetRadius(), std::sqrt(5.0f), 1e-4f);
  m_Lua.Run("HeroArmy.Troops = { { Unit = 'Bear', Units = { 1 } } }");
  army->Rebuild();
  EXPECT_EQ(collisions->Objects().size(), before + 1);
  delete army;
  EXPECT_EQ(collisions->Objects().size(), before);
  KillSingleton<NCollisionDetection::CollisionManager>();

  army = new CHeroArmy(m_pCollector.get());
  EXPECT_EQ(army->GetFigures().front()->GetCollideObject(), nullptr);
}

// A figure is fast when a whole walk clip carries it more than twice as far as the hero's.
TEST(HeroArmyFastFigure, WalkClipTravelsMoreThanTwiceTheHeros) {
  const auto clip = [](const std::vector<float>& z) {
    ST_ANIM_RANGE range;
    range.m_sName = "walk";
    range.m_nFirst = 0;
    range.m_nLast = static_cast<int>(z.size()) - 1;
    return CRefPtr<CSimpleAnimation>(new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::AlongZ(z)), true));
  };
  const struct {
    std::vector<float> figure, hero;
    bool fast;
  } cases[] = {
      {{0, 5, 10}, {0, 2, 4}, true},       // 10 against 4
      {{0, 4, 8}, {0, 2, 4}, false},       // exactly twice
      {{0, -5, -10}, {0, -2, -4}, true},   // walking towards -z
      {{3, 3, 3}, {0, 2, 4}, false},       // standing still
      {{0, 1}, {}, true},                  // a hero without a walk clip
      {{}, {0, 2, 4}, false},              // a figure without one
  };
  for (const auto& c : cases) {
    CRefPtr<CSimpleAnimation> figure = c.figure.empty() ? nullptr : clip(c.figure);
    CRefPtr<CSimpleAnimation> hero = c.hero.empty() ? nullptr : clip(c.hero);
    EXPECT_EQ(CWorldHeroCreature::WalksFast(figure.Get(), hero.Get()), c.fast)
        << (c.figure.empty() ? 0.0f : c.figure.back()) << " against " << (c.hero.empty() ? 0.0f : c.hero.back());
  }
}

// Drawn on the device: a figure the camera sees shows its clip's model (here a red quad 4
// units wide and high at the figure's scale of 2); seen from behind the camera nothing.
TEST_F(HeroArmyTest, AFigureInViewIsDrawnWithItsClip) {
  CWorldHeroCreature* wolf = LoneRedWolf();
  wolf->UpdateTransform();
  const D3DXVECTOR3 at = wolf->m_vPosition + D3DXVECTOR3(0, 2, 0);
  CCamera* camera = CSingleton<CCamera>::Instance();
  const struct {
    float eyeZ;  // the eye in front of the figure (negative) or behind the camera's back
    bool drawn;
  } views[] = {{-6.0f, true}, {6.0f, false}};
  for (const auto& v : views) {
    const D3DXVECTOR3 eye = at + D3DXVECTOR3(0, 0, v.eyeZ);
    const D3DXVECTOR3 target = eye + D3DXVECTOR3(0, 0, 1), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 100.0f);
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    camera->m_vPosition = eye;
    CRenderObject::s_pFrustum->Build(view * projection);
    wolf->Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    wolf->Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS pixels = s_pEnv->ReadBack();
    int red = 0;
    for (std::uint32_t c : pixels.m_Data) red += RgbNear(c, 0xFFFF0000u, 8) ? 1 : 0;
    if (v.drawn) {
      CRenderTestEnv::SaveScreenshot("hero_army_figure");
      EXPECT_TRUE(RgbNear(pixels.At(16, 16), 0xFFFF0000u, 8)) << std::hex << pixels.At(16, 16);
      // 4 units seen from 6 with a view 12 wide: a third of the picture each way.
      EXPECT_NEAR(red, (32 / 3) * (32 / 3), 25);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

// With unit shadows on, a figure in view casts its shadow on the ground, away from the light.
TEST_F(HeroArmyTest, AFigureInViewCastsItsShadow) {
  CWorldHeroCreature* wolf = LoneRedWolf();
  CFigureShadowProbe probe(*s_pEnv, 32, wolf->m_vPosition);
  wolf->SetGroundPosition(wolf->m_vPosition.x, wolf->m_vPosition.z);  // on the probe's ground
  wolf->UpdateTransform();
  wolf->Update(0.0f);
  EXPECT_GT(probe.Darkening([wolf] { wolf->RenderShadow(); }, 0.25f, 2.0f), 30);
}
