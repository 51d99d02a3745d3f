// The battle banner: its bearer among the first half of the live creatures, following the
// bearer behind and to the side, the waving loop, the fall of a wiped-out troop with its
// tilt onto the terrain, the new bearer when the bearer dies, the forwards of the bearer's
// events, the glow of the acting troop (a step late), a bearer given back after a wipe-out,
// the refusals of bad troops, models and Lua entries, and picking by ray.
#include "tactic/Standard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mesh/LoopAnimation.h"
#include "mesh/ParticleSystem.h"
#include "platform/CRuntime.h"
#include "render/iHeightMap.h"
#include "tactic/GexField.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/tactic/StandardTestEnv.h"

namespace {

constexpr float kRadians = 0.0174533f;

// Counts the raises of a troop event.
struct ST_COUNTER {
  int raised = 0;
  void OnEvent(nEvent::NullInfo& /*info*/) { ++raised; }
};

void KillAll(CTacticTroop* troop) {
  while (troop->m_live.GetCount() > 0) troop->m_live[0]->Kill();
}

}  // namespace

TEST(Standard, TheBearerIsOneOfTheFirstHalfOfTheLiveCreaturesRoundedUp) {
  CStandardTestEnv env;
  for (int n = 1; n <= 6; ++n) {
    CTacticTroop* troop = env.Troop(0, n);
    const int half = (n + 1) / 2;
    bool seen[6] = {};
    for (unsigned seed = 1; seed <= 24; ++seed) {
      CrtSrand(seed);
      CStandard* banner = env.Banner(troop);
      const int index = banner->GetBearer()->GetIndex();
      EXPECT_LT(index, half) << n << " creatures, seed " << seed;
      seen[index] = true;
      EXPECT_EQ(troop->m_pStandard, banner);
      EXPECT_LT(banner->GetFrame(), CStandard::RANDOM_START_FRAMES);
      EXPECT_EQ(banner->GetPhase(), CStandard::PHASE_WAVING);
      EXPECT_FLOAT_EQ(banner->GetOffset(), CGexField::C);
      env.m_Standards.clear();
    }
    for (int i = 0; i < half; ++i) EXPECT_TRUE(seen[i]) << "creature " << i << " of " << n << " never bears";
  }
}

TEST(Standard, FollowsBehindTheBearerThirtyDegreesOffTurnedLikeIt) {
  CStandardTestEnv env;
  CStandard* banner = env.Banner(env.Troop(0, 1));
  CTacticCreature* bearer = banner->GetBearer();
  for (float yaw : {0.0f, 90.0f, 200.0f, 330.0f}) {
    bearer->m_vPosition = D3DXVECTOR3(12.0f, 3.0f, -7.0f);
    bearer->m_vRotation.y = yaw;
    banner->FixedUpdate();
    const float angle = (yaw - CStandard::SIDE_ANGLE) * kRadians;
    const float x = 12.0f + CGexField::C * std::sin(angle);
    const float z = -7.0f + CGexField::C * std::cos(angle);
    EXPECT_NEAR(banner->m_vPosition.x, x, 1e-3f) << yaw;
    EXPECT_NEAR(banner->m_vPosition.z, z, 1e-3f) << yaw;
    EXPECT_FLOAT_EQ(banner->m_vPosition.y, iHeightMap::GetTerrainHeight(x, z)) << "stands on the ground";
    EXPECT_FLOAT_EQ(banner->m_vRotation.y, yaw);
    // The glow's emitter goes with it.
    EXPECT_EQ(banner->GetGlow()->m_OriginPos.m_Value, banner->m_vPosition);
  }
}

TEST(Standard, WavesOverFramesOneToSixtyWhileTheTroopLives) {
  CStandardTestEnv env;
  CStandard* banner = env.Banner(env.Troop(0, 2));
  int wraps = 0;
  int previous = banner->GetFrame();
  for (int step = 0; step < 200; ++step) {
    banner->FixedUpdate();
    const int frame = banner->GetFrame();
    ASSERT_GE(frame, 1);
    ASSERT_LE(frame, 60);
    if (frame < previous) {
      EXPECT_EQ(previous, 60);
      EXPECT_EQ(frame, 1);
      ++wraps;
    }
    EXPECT_EQ(banner->GetFlagMesh()->m_nCurrentFrame, frame) << "the model shows the banner's frame";
    previous = frame;
  }
  EXPECT_GE(wraps, 3);
  EXPECT_EQ(banner->GetPhase(), CStandard::PHASE_WAVING);
}

TEST(Standard, AWipedOutTroopsBannerStopsFallsOverFrames61To108AndTiltsFromFrame63) {
  CStandardTestEnv env;
  // A slope rising along x: the fallen flag's footprint tilts.
  CFakeCoreHost ground;
  ground.terrain = [](float x, float /*z*/) { return 0.5f * x; };
  CStandard* banner = env.Banner(env.Troop(1, 3));
  banner->FixedUpdate();
  const D3DXVECTOR3 where = banner->m_vPosition;
  KillAll(banner->GetTroop());
  // It waves on to the end of the loop, then falls from frame 61.
  int step = 0;
  while (banner->GetPhase() == CStandard::PHASE_WAVING && step++ < 80) banner->FixedUpdate();
  ASSERT_EQ(banner->GetPhase(), CStandard::PHASE_FALLEN);
  EXPECT_EQ(banner->GetFrame(), CStandard::WAVE_END_FRAME);
  EXPECT_FALSE(banner->IsFollowing());
  EXPECT_EQ(banner->GetTiltWindow(), CStandard::TILT_WINDOW);
  EXPECT_NE(banner->GetPitchStep() != 0.0f || banner->GetRollStep() != 0.0f, false) << "the slope tilts it";
  std::vector<int> tilted;
  for (int i = 0; i < 70; ++i) {
    const D3DXVECTOR3 before = banner->m_vRotation;
    banner->FixedUpdate();
    if (banner->m_vRotation != before) tilted.push_back(banner->GetFrame());
    EXPECT_LE(banner->GetFrame(), CStandard::FALL_LAST_FRAME);
  }
  EXPECT_EQ(banner->GetFrame(), CStandard::FALL_LAST_FRAME) << "it lies on the last frame of the fall";
  ASSERT_EQ(tilted.size(), 46u);
  EXPECT_EQ(tilted.front(), 63);
  EXPECT_EQ(tilted.back(), 108);
  EXPECT_NEAR(banner->m_vRotation.x, 46 * banner->GetPitchStep(), 1e-3f);
  EXPECT_NEAR(banner->m_vRotation.z, 46 * banner->GetRollStep(), 1e-3f);
  EXPECT_EQ(banner->m_vPosition, where) << "a fallen banner stays where it fell";
}

// The fallen flag lies along its own +z (the fall turns the pole about its x axis) and its
// tilt lays it along the slope it fell on, at the slope's own angle: on a slope of 1 in 2 a
// tilt twice too steep lifts the tip of the 30 unit pole about 10 units off the ground, the
// cloth hanging in the air over a pole hidden in the grass.
TEST(Standard, AFallenFlagLiesAlongTheSlopeItFellOn) {
  const struct {
    float yaw;
    float riseX;  // the ground's rise per unit along x and along z
    float riseZ;
  } cases[] = {{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, {0.0f, 0.5f, 0.0f},
               {90.0f, 0.5f, 0.0f}, {200.0f, 0.3f, -0.4f}, {300.0f, -0.5f, 0.2f}};
  for (const auto& c : cases) {
    CStandardTestEnv env;
    CFakeCoreHost ground;
    ground.terrain = [&c](float x, float z) { return c.riseX * x + c.riseZ * z; };
    CStandard* banner = env.Banner(env.Troop(1, 1));
    banner->GetBearer()->m_vPosition = D3DXVECTOR3(12.0f, 0.0f, -7.0f);
    banner->GetBearer()->m_vRotation.y = c.yaw;
    banner->FixedUpdate();
    KillAll(banner->GetTroop());
    CStandardTestEnv::Steps(banner, 200);
    ASSERT_EQ(banner->GetFrame(), CStandard::FALL_LAST_FRAME);
    // The pole's tip: the lying pole (2 degrees short of flat) carried by the banner's turn.
    const float length = 2.0f * banner->GetModelHeight();
    const D3DXVECTOR3 lying(0.0f, std::sin(2.0f * kRadians), std::cos(2.0f * kRadians));
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, banner->m_vRotation.y * kRadians, banner->m_vRotation.x * kRadians,
                                   banner->m_vRotation.z * kRadians);
    D3DXVECTOR3 along;
    D3DXVec3TransformNormal(&along, &lying, &turn);
    // The foot stands on the slope (the banner's own height comes from the battle's map).
    const D3DXVECTOR3& at = banner->m_vPosition;
    const D3DXVECTOR3 tip = D3DXVECTOR3(at.x, ground.terrain(at.x, at.z), at.z) + along * length;
    EXPECT_NEAR(tip.y, ground.terrain(tip.x, tip.z), 0.08f * length)
        << "yaw " << c.yaw << ", rise " << c.riseX << ", " << c.riseZ << ": pitch " << banner->m_vRotation.x
        << " roll " << banner->m_vRotation.z;
  }
}

TEST(Standard, WhenTheBearerDiesTheLastStandingCreatureTakesTheBannerInTheSameStep) {
  CStandardTestEnv env;
  CTacticTroop* troop = env.Troop(0, 4);
  ST_COUNTER attacks, defences;
  troop->m_evAttack.Subscribe(&attacks, &ST_COUNTER::OnEvent);
  troop->m_evDefense.Subscribe(&defences, &ST_COUNTER::OnEvent);
  CStandard* banner = env.Banner(troop);
  CTacticCreature* first = banner->GetBearer();
  // The bearer's blow and hit reach the troop's events.
  nEvent::NullInfo blow;
  first->m_AttackEvent.Raise(blow);
  evCreatureInfo hit;
  first->m_DefenseEvent.Raise(hit);
  EXPECT_EQ(attacks.raised, 1);
  EXPECT_EQ(defences.raised, 1);

  first->Kill();
  // The last live creature with health takes over; one with a pending killing blow is passed.
  CTacticCreature* doomed = troop->m_live[troop->m_live.GetCount() - 1];
  doomed->SetPendingDamage(doomed->GetHealth(), false);
  CTacticCreature* expected = troop->m_live[troop->m_live.GetCount() - 2];
  banner->FixedUpdate();
  EXPECT_EQ(banner->GetBearer(), expected);
  EXPECT_TRUE(banner->IsFollowing());
  // The forwards moved with the banner.
  first->m_AttackEvent.Raise(blow);
  first->m_DefenseEvent.Raise(hit);
  EXPECT_EQ(attacks.raised, 1);
  EXPECT_EQ(defences.raised, 1);
  expected->m_AttackEvent.Raise(blow);
  expected->m_DefenseEvent.Raise(hit);
  EXPECT_EQ(attacks.raised, 2);
  EXPECT_EQ(defences.raised, 2);
  troop->m_evAttack.RemoveListener(&attacks, &ST_COUNTER::OnEvent);
  troop->m_evDefense.RemoveListener(&defences, &ST_COUNTER::OnEvent);
}

TEST(Standard, TheGlowShowsForTheActingTroopAtTheNextStepNotAtOnce) {
  CStandardTestEnv env;
  CTacticTroop* hero = env.Troop(0, 2);
  CTacticTroop* enemy = env.Troop(1, 2);
  CStandard* heroBanner = env.Banner(hero);
  CStandard* enemyBanner = env.Banner(enemy);
  // The colours of the two sides.
  EXPECT_EQ(heroBanner->GetGlow()->m_Color0.m_Value, D3DXCOLOR(0.17f, 0.39f, 0.39f, 1.0f));
  EXPECT_EQ(enemyBanner->GetGlow()->m_Color0.m_Value, D3DXCOLOR(0.32f, 0.16f, 0.0f, 1.0f));
  EXPECT_FALSE(heroBanner->GetGlow()->IsVisible());

  const struct {
    CTacticTroop* current;
    bool heroGlows;
    bool enemyGlows;
  } turns[] = {{hero, true, false}, {enemy, false, true}, {nullptr, false, false}, {enemy, false, true}};
  for (const auto& turn : turns) {
    const bool heroBefore = heroBanner->IsGlowing();
    const bool enemyBefore = enemyBanner->IsGlowing();
    env.m_pCurrent = turn.current;
    EXPECT_EQ(heroBanner->IsGlowing(), heroBefore) << "nothing changes before the step";
    EXPECT_EQ(enemyBanner->IsGlowing(), enemyBefore);
    heroBanner->FixedUpdate();
    enemyBanner->FixedUpdate();
    EXPECT_EQ(heroBanner->IsGlowing(), turn.heroGlows);
    EXPECT_EQ(heroBanner->GetGlow()->IsVisible(), turn.heroGlows);
    EXPECT_EQ(enemyBanner->IsGlowing(), turn.enemyGlows);
    EXPECT_EQ(enemyBanner->GetGlow()->IsVisible(), turn.enemyGlows);
  }
}

TEST(Standard, ACreatureRisingInAWipedOutTroopBearsTheBannerAgainUpright) {
  CStandardTestEnv env;
  CFakeCoreHost ground;
  ground.terrain = [](float /*x*/, float z) { return 0.8f * z; };
  CTacticTroop* troop = env.Troop(0, 2);
  CStandard* banner = env.Banner(troop);
  CTacticCreature* old = banner->GetBearer();
  KillAll(troop);
  CStandardTestEnv::Steps(banner, 140);
  ASSERT_EQ(banner->GetPhase(), CStandard::PHASE_FALLEN);
  ASSERT_NE(banner->m_vRotation.x, 0.0f);

  troop->ResurrectCreatures(1000, 0);
  ASSERT_GT(troop->m_live.GetCount(), 0u);
  CTacticCreature* risen = troop->m_live[0];
  EXPECT_EQ(banner->GetBearer(), risen);
  EXPECT_EQ(banner->GetPhase(), CStandard::PHASE_WAVING);
  EXPECT_LT(banner->GetFrame(), CStandard::RANDOM_START_FRAMES);
  EXPECT_TRUE(banner->IsFollowing());
  EXPECT_EQ(banner->m_vRotation.x, 0.0f);
  EXPECT_EQ(banner->m_vRotation.z, 0.0f);
  // The banner no longer listens to the creature it fell with, unless it is the new bearer.
  if (old != risen) {
    ST_COUNTER attacks;
    troop->m_evAttack.Subscribe(&attacks, &ST_COUNTER::OnEvent);
    nEvent::NullInfo blow;
    old->m_AttackEvent.Raise(blow);
    EXPECT_EQ(attacks.raised, 0);
    troop->m_evAttack.RemoveListener(&attacks, &ST_COUNTER::OnEvent);
  }
}

TEST(Standard, RefusesTroopsWithoutLiveCreaturesAndShortFlagModels) {
  CStandardTestEnv env;
  CTacticTroop* empty = env.Troop(0, 2);
  KillAll(empty);
  CTacticTroop* alive = env.Troop(1, 1);
  const struct {
    CTacticTroop* troop;
    int frames;
    const char* names;
  } cases[] = {
      {empty, 120, "without live creatures"},
      {nullptr, 120, "without live creatures"},
      {alive, 109, "109 frames"},
      {alive, 0, "0 frames"},
  };
  for (const auto& c : cases) {
    bool deleted = false;
    try {
      CStandard banner(new CFlagTestMesh(c.frames, &deleted), c.troop, &env.m_pCurrent);
      ADD_FAILURE() << "accepted: " << c.names;
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
    EXPECT_TRUE(deleted) << "the given model is not leaked: " << c.names;
  }
  EXPECT_EQ(alive->m_pStandard, nullptr);
  // 110 frames are enough.
  EXPECT_NO_THROW(env.Banner(alive, CStandard::MIN_FRAME_COUNT));
  EXPECT_FALSE(CStandard::CanCarry(empty));
  EXPECT_TRUE(CStandard::CanCarry(alive));
}

TEST(Standard, RefusesBannerNamesWithoutAUsableStandardEntry) {
  CStandardTestEnv env;
  CTacticTroop* troop = env.Troop(0, 1);
  const struct {
    const char* lua;
    const char* name;
    const char* names;
  } cases[] = {
      {"Standard = nil", "Hero", "table Standard"},
      {"Standard = 5", "Hero", "table Standard"},
      {"Standard = {}", "Hero", "'Hero'"},
      {"Standard = { Hero = 'flag' }", "Hero", "'Hero'"},
      {"Standard = { Hero = {} }", "Hero", "TacticalFileName"},
      {"Standard = { Hero = { TacticalFileName = 7 } }", "Hero", "TacticalFileName"},
      {"Standard = { Hero = { TacticalFileName = '' } }", "Hero", "TacticalFileName"},
      {"Standard = { Hero = { TacticalFileName = 'x.skm;1;x.ska' } }", "", "''"},
  };
  for (const auto& c : cases) {
    env.m_Lua.Run(c.lua);
    try {
      CStandard banner(c.name, troop, &env.m_pCurrent);
      ADD_FAILURE() << "accepted: " << c.lua;
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << c.lua << ": " << e.what();
    }
    EXPECT_EQ(troop->m_pStandard, nullptr) << c.lua;
  }
}

TEST(Standard, PicksByRayTheClothWhereTheFlagStands) {
  CStandardTestEnv env;
  CStandard* banner = env.Banner(env.Troop(0, 1));
  CTacticCreature* bearer = banner->GetBearer();
  bearer->m_vPosition = D3DXVECTOR3(30.0f, 0.0f, 30.0f);
  bearer->m_vRotation.y = 0.0f;
  banner->FixedUpdate();
  const D3DXVECTOR3 at = banner->m_vPosition;
  // The cloth spans y 7 .. 13 of the model, doubled: a level ray at height 20 through the
  // flag's place hits it, one at height 5 (the bare pole) or beside it misses.
  const D3DXVECTOR3 along(1.0f, 0.0f, 0.0f);
  const struct {
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    bool hit;
  } rays[] = {
      {D3DXVECTOR3(at.x - 50.0f, at.y + 20.0f, at.z), along, true},
      {D3DXVECTOR3(at.x - 50.0f, at.y + 5.0f, at.z), along, false},
      {D3DXVECTOR3(at.x - 50.0f, at.y + 20.0f, at.z + 5.0f), along, false},
      {D3DXVECTOR3(at.x, at.y + 100.0f, at.z), D3DXVECTOR3(0.0f, -1.0f, 0.0f), true},
  };
  for (const auto& ray : rays) EXPECT_EQ(banner->PickFlag(ray.origin, ray.direction), ray.hit);
  // Moved with its bearer, the pick box moves too.
  bearer->m_vPosition.z += 40.0f;
  banner->FixedUpdate();
  EXPECT_FALSE(banner->PickFlag(rays[0].origin, along));
  EXPECT_TRUE(banner->PickFlag(rays[0].origin + D3DXVECTOR3(0.0f, 0.0f, 40.0f), along));
  // The exact tests answer only for a flag in view.
  if (!banner->IsFlagVisible()) {
    EXPECT_FALSE(banner->IntersectRay(rays[0].origin, along));
  }
}

TEST(Standard, ABannerWhoseGlowCannotLoadLeavesNoTraceOnItsTroopOrBearer) {
  // No archive holds the glow's definition.
  CCreatureTestEnv env;
  CFileSystemEnv files;
  CArchiveFixture archive;
  archive.Add("other.psp", PspText());
  files.WriteArchive(0, archive.Build());
  files.Mount();
  CTacticTroop* troop = env.Troop(0, 1);
  CTacticTroop* current = nullptr;
  bool deleted = false;
  try {
    CStandard banner(new CFlagTestMesh(120, &deleted), troop, &current);
    ADD_FAILURE() << "a banner without its glow";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find("StandardActive.psp"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(deleted);
  EXPECT_EQ(troop->m_pStandard, nullptr);
  EXPECT_TRUE(troop->m_live[0]->m_AttackEvent.IsEmpty());
  EXPECT_TRUE(troop->m_live[0]->m_DefenseEvent.IsEmpty());
  KillSingleton<CCamera>();
}
