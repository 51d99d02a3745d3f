// The world hero without a device: its set-up from the class entry, the heading and clips of
// each movement key combination, root motion at 36 or 30 steps a second, the step into deep
// ground that is undone, the saved position, experience by class, and the CWorldHero table
// object (town position, bad arguments, a call after the hero is gone), and a skin that
// fails half-way.
#include "world/Hero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "core/GlobalCollector.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/TrackText.h"
#include "platform/DIKeyCodes.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "script/LuaTableObject.h"
#include "script/Table.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/support/ContentFile.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeRenderHost.h"

namespace {

// Flat ground at height 0, with a pit (10 deep unless a test digs it otherwise) where x < -5,
// its floor sloping down by 0.1 a unit to the west.
class CHeroTestGround : public iHeightMap {
 public:
  float GetHeight(float x, float /*z*/) override { return x < -5.0f ? m_fPit + 0.1f * (x + 5.0f) : 0.0f; }
  float m_fPit = -10.0f;
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -100.0f;
    maxX = maxZ = 100.0f;
    return true;
  }
};

constexpr const char* kHeroScript = R"(
Hero = {
  Inventory = { Init = function() inventoryReady = true end },
  Warrior = {
    BaseSkin = "Base",
    Skins = { Base = { Animation = { WaitWorld = {}, MoveWorld = {}, WalkBack = {}, RotateLeft = {}, RotateRight = {} } } },
    Start = { x = 12, z = -7, rot = 30, preset = "p2", to = "p1" },
    AngleIncrLeft = { 5, 10 }, AngleIncrRight = { 7 },
    beginBattleExp = 250.9, beginMagicExp = 40,
  },
  Mage = {
    BaseSkin = "Robe",
    Skins = { Robe = { Animation = { WaitWorld = {}, MoveWorld = {}, WalkBack = {}, RotateLeft = {}, RotateRight = {} } } },
    Start = { x = 12, z = -7, rot = 30, preset = "p2", to = "p1" },
    AngleIncrLeft = { 4 }, AngleIncrRight = { 4 },
    beginBattleExp = 10, beginMagicExp = 300,
  },
  Valkyr = {
    BaseSkin = "Mail",
    Skins = { Mail = { Animation = { WaitWorld = {}, MoveWorld = {}, WalkBack = {}, RotateLeft = {}, RotateRight = {} } } },
    Start = { x = 12, z = -7, rot = 30, preset = "p2", to = "p1" },
    AngleIncrLeft = { 6 }, AngleIncrRight = { 6 },
    beginBattleExp = 120, beginMagicExp = 120,
  },
}
Input = { HeroForward = "W", HeroBack = "S", HeroLeft = "A", HeroRight = "D" }
Camera = { Presets = {
  p1 = { dist = 26, angleX = -32, angleY = 0, targetY = 2.5 },
  p2 = { dist = 40, angleX = -48, angleY = 0, targetY = 3 },
} }
Unit = { Hero = { BattleParams = { marker = 1 } } }
)";

class HeroTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Lua.Run(kHeroScript);
    iHeightMap::SetInstance(m_pGround.get());
    m_pInput = CSingleton<CInput>::Instance();
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_vRotation.y = 30.0f;
    m_pHero = std::make_unique<CHero>("Warrior");
    m_pHero->SetMoveKeys(DIK_W, DIK_S, DIK_A, DIK_D);
    for (int clip = 0; clip < CHero::CS_COUNT; ++clip) m_pHero->SetClipSet(CHero::E_CLIP_SET(clip), Clips(clip));
    m_pHero->SetGroundPosition(0.0f, 0.0f);
  }
  void TearDown() override {
    m_pHero.reset();
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CInput>();
    KillSingleton<CCamera>();
  }

  // A set of one clip walking one unit a frame over 400 frames, named after the set.
  StackAnim* Clips(int clip) {
    ST_ANIM_RANGE range;
    range.m_sName = CHero::CLIP_NAMES[clip];
    range.m_nFirst = 0;
    range.m_nLast = 399;
    auto* set = new StackAnim(m_pHero->GetClipSlot());
    set->AddAnimation(new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(400)), true), 1);
    return set;
  }

  void Hold(std::initializer_list<int> keys) {
    for (unsigned char& state : m_pInput->m_KeyState) state = 0;
    for (int key : keys) m_pInput->m_KeyState[key] = 0x80;
  }

  float Distance() const { return std::hypot(m_pHero->m_vPosition.x, m_pHero->m_vPosition.z); }

  CFakeRenderHost m_RenderHost;
  CScriptEnv m_Lua;
  std::unique_ptr<CHeroTestGround> m_pGround = std::make_unique<CHeroTestGround>();
  CInput* m_pInput = nullptr;
  CCamera* m_pCamera = nullptr;
  std::unique_ptr<CHero> m_pHero;
};

TEST_F(HeroTest, EachKeyCombinationTurnsTheHeroAndPlaysItsClips) {
  struct Case {
    std::initializer_list<int> keys;
    int code;
    float heading;  // camera yaw 30
    const char* clip;
  };
  const Case cases[] = {
      {{DIK_W}, 2, 150.0f, "MoveWorld"},
      {{DIK_S}, 3, 150.0f, "WalkBack"},
      {{DIK_A}, 7, 60.0f, "MoveWorld"},
      {{DIK_D}, 8, 240.0f, "MoveWorld"},
      {{DIK_W, DIK_A}, 9, 105.0f, "MoveWorld"},
      {{DIK_W, DIK_D}, 11, 195.0f, "MoveWorld"},
      {{DIK_S, DIK_A}, 10, 195.0f, "WalkBack"},
      {{DIK_S, DIK_D}, 12, 105.0f, "WalkBack"},
      {{DIK_W, DIK_S, DIK_A}, 9, 105.0f, "MoveWorld"},  // forward and left are tested first
      {{}, 0, 105.0f, "WaitWorld"},                     // no key: heading unchanged, idle
  };
  for (const Case& c : cases) {
    Hold(c.keys);
    EXPECT_EQ(m_pHero->ReadMoveKeys(), c.code);
    m_pHero->Update(0.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fTargetYaw, c.heading) << "code " << c.code;
    ASSERT_NE(m_pHero->GetCurrentClip(), nullptr);
    EXPECT_EQ(m_pHero->GetAnimName(), c.clip) << "code " << c.code;
  }
  // Walking to an NPC: with no key held the walk clips go on.
  m_pHero->PlayMove();
  m_pHero->Update(0.0f);
  EXPECT_EQ(m_pHero->GetAnimName(), "MoveWorld");
  m_pHero->PlayWait();
  EXPECT_EQ(m_pHero->GetAnimName(), "WaitWorld");
  // An invisible hero ignores the keys.
  m_pHero->Hide();
  Hold({DIK_S});
  m_pHero->Update(0.0f);
  EXPECT_EQ(m_pHero->GetAnimName(), "WaitWorld");
}

TEST_F(HeroTest, AHeldKeyRunsThirtySixStepsASecondAndWalksTheRootMotionTwice) {
  m_pCamera->m_vRotation.y = 180.0f;  // heading 0: the walk's -z travel turned by yaw 0
  m_pHero->m_vRotation.y = 0.0f;
  Hold({DIK_W});
  m_pHero->Update(0.0f);
  m_pHero->m_vRotation.y = m_pHero->m_fTargetYaw;
  m_pHero->m_bTurning = false;
  EXPECT_FLOAT_EQ(m_pHero->GetFixedStep(), CHero::MOVE_STEP_MS);
  m_pHero->Update(1000.0f);
  const float withKey = Distance();

  m_pHero->SetGroundPosition(0.0f, 0.0f);
  Hold({});
  m_pHero->PlayMove();
  m_pHero->Update(0.0f);
  EXPECT_FLOAT_EQ(m_pHero->GetFixedStep(), CHero::WAIT_STEP_MS);
  m_pHero->Update(1000.0f);
  const float walking = Distance();

  EXPECT_NEAR(withKey, 2.0f * 36.0f, 2.5f);
  EXPECT_NEAR(walking, 2.0f * 30.0f, 2.5f);
  EXPECT_GT(withKey, walking * 1.15f);
  EXPECT_FLOAT_EQ(m_pHero->GetLastRootShiftZ(), -1.0f);
}

// The demo warrior's converted root track and the frames of one of its clips.
struct ST_DEMO_HERO_TRACK {
  std::vector<D3DXVECTOR3> m_Points;
  std::map<std::string, std::pair<int, int>> m_Clips;
};

ST_DEMO_HERO_TRACK DemoHeroTrack() {
  const std::string base = std::string(CORVANEX_BINARY_DIR) + "/generated-content/heroWarrior";
  const std::string track = ReadWholeFile(base + ".trk");
  ST_DEMO_HERO_TRACK demo;
  demo.m_Points = ParseTrackText(track.data(), track.size(), 0.1f, "heroWarrior.trk");
  std::istringstream clips(ReadWholeFile(base + ".clips"));
  std::string name;
  int first = 0, last = 0;
  while (clips >> name >> first >> last) demo.m_Clips[name] = {first, last};
  return demo;
}

TEST_F(HeroTest, TheDemoWarriorHeldForwardWalksASecondTowardsWhereTheCameraLooks) {
  const ST_DEMO_HERO_TRACK demo = DemoHeroTrack();
  ASSERT_EQ(demo.m_Clips.count("walk"), 1u);
  ASSERT_EQ(demo.m_Clips.count("idle"), 1u);
  for (int clip = 0; clip < CHero::CS_COUNT; ++clip) {
    const char* name = clip == CHero::CS_MOVE ? "walk" : (clip == CHero::CS_WALK_BACK ? "walkback" : "idle");
    ASSERT_EQ(demo.m_Clips.count(name), 1u) << name;
    const std::pair<int, int> frames = demo.m_Clips.at(name);
    ST_ANIM_RANGE range;
    range.m_sName = CHero::CLIP_NAMES[clip];
    range.m_nFirst = frames.first;
    range.m_nLast = frames.second;
    auto* set = new StackAnim(m_pHero->GetClipSlot());
    set->AddAnimation(new CSimpleAnimation(range, new CTrackMesh(demo.m_Points), true), 1);
    m_pHero->SetClipSet(CHero::E_CLIP_SET(clip), set);
  }
  // Standing, the idle clip keeps the hero where he is.
  m_pHero->Update(1000.0f);
  EXPECT_FLOAT_EQ(Distance(), 0.0f);

  Hold({DIK_W});
  m_pHero->Update(0.0f);
  m_pHero->m_vRotation.y = m_pHero->m_fTargetYaw;
  m_pHero->m_bTurning = false;
  m_pHero->Update(1000.0f);
  // 36 steps a second, each a stride of 2.2 / 30 of the walk loop (give or take the one at the
  // loop's restart), walked twice over: about 5.3 units.
  const float stride = 2.0f * 2.2f / 30.0f;
  EXPECT_NEAR(Distance(), 36.0f * stride, stride + 0.01f);
  // The camera at yaw 30 looks along (-sin 30, cos 30) on the ground.
  const float yaw = m_pCamera->m_vRotation.y * 3.14159265f / 180.0f;
  auto along = [&] { return -m_pHero->m_vPosition.x * std::sin(yaw) + m_pHero->m_vPosition.z * std::cos(yaw); };
  EXPECT_NEAR(along(), Distance(), 0.01f) << "walked where the camera looks";

  // The back key keeps the heading and steps back, towards the camera.
  m_pHero->SetGroundPosition(0.0f, 0.0f);
  Hold({DIK_S});
  m_pHero->Update(0.0f);
  m_pHero->Update(1000.0f);
  EXPECT_GT(Distance(), 30.0f * stride);
  EXPECT_NEAR(along(), -Distance(), 0.01f) << "stepped back towards the camera";
}

// The pit is the sea: a step onto its floor is taken while the floor lies no deeper than
// -4 (the hero wades through a ford) and undone where it is deeper (he stays on the shore).
TEST_F(HeroTest, AStepIsUndoneOnlyWhereTheGroundLiesBelowMinusFour) {
  const struct {
    float pit;
    bool taken;
  } cases[] = {{-10.0f, false}, {-4.5f, false}, {-4.05f, false}, {-3.5f, true}, {-0.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pit);
    m_pGround->m_fPit = c.pit;
    m_pHero->SetGroundPosition(-4.5f, 0.0f);
    m_pHero->m_vRotation.y = 90.0f;  // the walk's -z travel turned towards -x, into the pit
    m_pHero->PlayMove();
    m_pHero->FixedUpdate();
    if (c.taken) {
      EXPECT_LT(m_pHero->m_vPosition.x, -5.0f) << "the step into the ford was undone";
      EXPECT_LT(m_pHero->m_vPosition.y, 0.0f);
      EXPECT_GE(m_pHero->m_vPosition.y, -4.0f);
    } else {
      EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, -4.5f);
      EXPECT_FLOAT_EQ(m_pHero->m_vPosition.y, 0.0f);
      EXPECT_LT(m_pHero->m_vPreviousPosition.x, -5.0f) << "the rejected place";
    }
    // Back towards the shore he always walks.
    const float before = m_pHero->m_vPosition.x;
    m_pHero->m_vRotation.y = 270.0f;
    m_pHero->FixedUpdate();
    EXPECT_GT(m_pHero->m_vPosition.x, before) << "did not walk back";
  }
}

TEST_F(HeroTest, InitSetsTheHeroUpFromItsClassEntry) {
  m_pHero->Init(0, Warrior, false, nullptr);
  EXPECT_EQ(m_Lua.Eval("tostring(inventoryReady)"), "true");
  EXPECT_EQ(m_Lua.Eval("Hero.Warrior.CurSkin"), "Base");
  EXPECT_EQ(m_pHero->GetLeaderExp(), 250u);
  EXPECT_EQ(m_pHero->GetMageExp(), 40u);
  EXPECT_EQ(m_pHero->GetGold(), CHero::START_GOLD);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, 12.0f);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.z, -7.0f);
  EXPECT_FLOAT_EQ(m_pHero->m_vRotation.y, 30.0f);
  EXPECT_EQ(m_pHero->m_AngleIncrLeft, (std::vector<float>{-5.0f, -10.0f}));
  EXPECT_EQ(m_pHero->m_AngleIncrRight, (std::vector<float>{-7.0f}));
  EXPECT_FALSE(m_pHero->IsVisible());
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
  EXPECT_EQ(m_pHero->GetMotionState(), 1);
  EXPECT_EQ(m_pHero->m_vScale, D3DXVECTOR3(2.0f, 2.0f, 2.0f));
  // A new game takes the camera preset Start.preset; the yaw follows the hero's.
  EXPECT_FLOAT_EQ(m_pCamera->m_fDistance, 40.0f);
  EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, 150.0f);
  m_pHero->Update(0.0f);
  EXPECT_FLOAT_EQ(m_pCamera->GetTargetX(), 12.0f);
  // The five clip sets come from the skin, the idle set playing.
  for (int clip = 0; clip < CHero::CS_COUNT; ++clip) EXPECT_NE(m_pHero->GetClipSet(CHero::E_CLIP_SET(clip)), nullptr);
  EXPECT_EQ(m_pHero->GetCurrentClipSet(), m_pHero->GetClipSet(CHero::CS_WAIT));
  // The keys of the Input table.
  Hold({DIK_D});
  EXPECT_EQ(m_pHero->ReadMoveKeys(), CHero::DIR_RIGHT);
}

TEST_F(HeroTest, ASkinThatFailsHalfWayLeavesTheHeroItsSets) {
  m_Lua.Run("Hero.Warrior.Skins.Torn = { Animation = { WaitWorld = {}, MoveWorld = {}, WalkBack = {} } }");
  StackAnim* wait = m_pHero->GetClipSet(CHero::CS_WAIT);
  StackAnim* current = m_pHero->GetCurrentClipSet();
  CSimpleAnimation* clip = m_pHero->GetCurrentClip();
  EXPECT_THROW(m_pHero->SetSkin("Torn"), CGameException);
  EXPECT_EQ(m_pHero->GetClipSet(CHero::CS_WAIT), wait);
  EXPECT_EQ(m_pHero->GetCurrentClipSet(), current);
  EXPECT_EQ(m_pHero->GetCurrentClip(), clip);
  EXPECT_EQ(m_Lua.Eval("tostring(Hero.Warrior.CurSkin)"), "nil");
  // The next frames play the sets he kept.
  m_pHero->PlayMove();
  m_pHero->FixedUpdate();
  EXPECT_EQ(m_pHero->GetCurrentClipSet(), m_pHero->GetClipSet(CHero::CS_MOVE));
  // A whole skin replaces all five; its idle set plays (empty lists: no clip).
  m_pHero->SetSkin("Base");
  EXPECT_NE(m_pHero->GetClipSet(CHero::CS_WAIT), wait);
  EXPECT_EQ(m_pHero->GetCurrentClipSet(), m_pHero->GetClipSet(CHero::CS_WAIT));
  EXPECT_EQ(m_pHero->GetCurrentClip(), nullptr);
  EXPECT_EQ(m_Lua.Eval("Hero.Warrior.CurSkin"), "Base");
  m_pHero->FixedUpdate();
}

TEST_F(HeroTest, SavedPositionComesBackAndAContinentChangeKeepsItsStartOnce) {
  m_pHero->SetPos(20.0f, 30.0f, 45.0f);
  m_pHero->DistributeExperience(0);
  nScript::Table save(nScript::Table::ECreate::New);
  m_pHero->Save(save);
  m_pHero->SetPos(1.0f, 2.0f, 3.0f);
  m_pHero->Load(save);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, 20.0f);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.z, 30.0f);
  EXPECT_FLOAT_EQ(m_pHero->m_vRotation.y, 45.0f);
  EXPECT_EQ(m_pHero->GetType(), Warrior);

  m_pHero->SetPos(1.0f, 2.0f, 3.0f);
  m_pHero->m_bChangeContinent = true;
  m_pHero->Load(save);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, 1.0f);
  m_pHero->Load(save);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, 20.0f);

  // A damaged save is refused, not followed.
  m_Lua.Run("bad = { HeroPos = { pos = { x = 0/0, z = 1, roty = 0 }, type = 0 } }"
            "badType = { HeroPos = { pos = { x = 0, z = 1, roty = 0 }, type = 7 } }");
  nScript::Table bad("bad"), badType("badType");
  EXPECT_THROW(m_pHero->Load(bad), CGameException);
  EXPECT_THROW(m_pHero->Load(badType), CGameException);
  EXPECT_THROW(m_pHero->Check(badType), CGameException);
  // A refused save leaves him where he was.
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.x, 20.0f);
  EXPECT_FLOAT_EQ(m_pHero->m_vPosition.z, 30.0f);
}

// A save made with a hero of another class brings that hero back: his class's name, model
// (base skin) and starting experience, not the running hero's with another class number. A
// save of the running class leaves the hero's skin and experience as they are.
TEST_F(HeroTest, ASavedHeroOfAnotherClassComesBackAsThatClass) {
  struct Case {
    E_HERO_TYPE type;
    const char* name;
    const char* skin;
    unsigned leader, mage;
  };
  const Case cases[] = {
      {Valkyr, "Valkyr", "Mail", 120, 120},
      {Mage, "Mage", "Robe", 10, 300},
      {Mage, "Mage", "Robe", 10, 300},
      {Warrior, "Warrior", "Base", 250, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nScript::Table save(nScript::Table::ECreate::New);
    m_pHero->Save(save);
    save.GetTable("HeroPos").SetNumber("type", static_cast<float>(c.type));
    m_pHero->Load(save);
    EXPECT_EQ(m_pHero->GetType(), c.type);
    EXPECT_EQ(m_pHero->GetName(), c.name);
    EXPECT_EQ(m_Lua.Eval(std::string("tostring(Hero.") + c.name + ".CurSkin)"), c.skin);
    EXPECT_EQ(m_pHero->GetLeaderExp(), c.leader);
    EXPECT_EQ(m_pHero->GetMageExp(), c.mage);
    EXPECT_NE(m_pHero->GetClipSet(CHero::CS_WAIT), nullptr);
  }
  // The same class again: the hero keeps what he has gained.
  ASSERT_TRUE(m_pHero->DistributeExperience(100));
  const unsigned leader = m_pHero->GetLeaderExp();
  nScript::Table save(nScript::Table::ECreate::New);
  m_pHero->Save(save);
  m_pHero->Load(save);
  EXPECT_EQ(m_pHero->GetLeaderExp(), leader);
}

TEST_F(HeroTest, ExperienceIsSharedByClass) {
  struct Case {
    E_HERO_TYPE type;
    unsigned amount, leader, mage;
  };
  const Case cases[] = {
      {Warrior, 100, 60, 40}, {Mage, 100, 40, 60}, {Valkyr, 100, 50, 50},
      {Warrior, 3, 2, 1},     {Valkyr, 3, 1, 2},   {Mage, 1, 0, 1},
  };
  for (const Case& c : cases) {
    nScript::Table save(nScript::Table::ECreate::New);
    m_pHero->Save(save);
    save.GetTable("HeroPos").SetNumber("type", static_cast<float>(c.type));
    m_pHero->Load(save);
    const unsigned leader = m_pHero->GetLeaderExp(), mage = m_pHero->GetMageExp();
    EXPECT_TRUE(m_pHero->DistributeExperience(c.amount));
    EXPECT_EQ(m_pHero->GetLeaderExp() - leader, c.leader) << c.type << " " << c.amount;
    EXPECT_EQ(m_pHero->GetMageExp() - mage, c.mage) << c.type << " " << c.amount;
  }
}

TEST(HeroContentTest, EveryClassOfTheGameHasWhatTheWorldMapReads) {
  CScriptEnv lua;
  lua.Run(ContentFile("Hero.lua").c_str());
  lua.Run(R"(
    problems = ''
    local function check(ok, what) if not ok then problems = problems .. what .. '; ' end end
    for _, name in ipairs({'Warrior', 'Mage', 'Valkyr'}) do
      local class = Hero[name]
      local skin = class.Skins[class.BaseSkin]
      check(skin ~= nil, name .. ' BaseSkin')
      for _, clip in ipairs({'WaitWorld', 'MoveWorld', 'WalkBack', 'RotateLeft', 'RotateRight', 'Idle', 'Walk'}) do
        local list = skin and skin.Animation[clip]
        check(list and #list > 0 and #list[1] == 4 and list[1][2] <= list[1][3], name .. ' ' .. clip)
      end
      local s = class.Start
      check(type(s.x) == 'number' and type(s.z) == 'number' and type(s.rot) == 'number', name .. ' Start')
      check(type(s.preset) == 'string' and type(s.to) == 'string', name .. ' Start presets')
      check(type(class.beginBattleExp) == 'number' and type(class.beginMagicExp) == 'number', name .. ' exp')
      check(#class.AngleIncrLeft > 0 and #class.AngleIncrRight > 0, name .. ' turns')
    end
    check(type(Hero.Inventory.Init) == 'function', 'Inventory.Init')
    check(type(Unit.Hero.BattleParams) == 'table', 'Unit.Hero.BattleParams')
  )");
  EXPECT_EQ(lua.Eval("problems"), "");
}

class WorldHeroScriptTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    m_pHero.reset();  // the script makes the hero
    CLuaTableObject<CHero>::Register("CWorldHero");
    m_Lua.Run("hero = CWorldHero()");
    ASSERT_TRUE(CHero::Exists());
  }
  void TearDown() override {
    if (CHero::Exists()) delete CHero::Instance();
    HeroTest::TearDown();
    KillSingleton<CGlobalCollector>();
  }
  // The message of a failing chunk, "" when it runs.
  std::string Failure(const std::string& chunk) {
    return m_Lua.Eval("select(2, pcall(function() " + chunk + " end)) or ''");
  }
};

TEST_F(WorldHeroScriptTest, TheScriptsReadTheHero) {
  // Element 0 is a full userdata (a light one could not be cleared when the hero goes).
  lua_getglobal(m_Lua.L(), "hero");
  lua_rawgeti(m_Lua.L(), -1, 0);
  EXPECT_EQ(lua_type(m_Lua.L(), -1), LUA_TUSERDATA);
  lua_pop(m_Lua.L(), 2);
  EXPECT_EQ(CHero::Instance()->m_pCollector, nullptr) << "detached from the script collector";
  EXPECT_EQ(m_Lua.Eval("hero:Level() .. hero:Type() .. hero:GetGold()"), "1Warrior1000");
  m_Lua.Run("hero:AddGold(25.9) hero:SubGold(5)");
  EXPECT_EQ(m_Lua.Eval("hero:GetGold()"), "1020");
  EXPECT_EQ(m_Lua.Eval("hero:GetBattleCoef() .. ' ' .. hero:GetMagicCoef()"), "0.6 0.4");
  EXPECT_EQ(m_Lua.Eval("hero:GetTable().BattleParams.marker"), "1");
  EXPECT_EQ(m_Lua.Eval("hero:GetLiderExp() .. ' ' .. hero:GetMageExp()"), "100 123");

  m_Lua.Run("hero:SetPos(3, 4, 90)");
  CHero* hero = CHero::Instance();
  EXPECT_TRUE(hero->IsVisible());
  EXPECT_FLOAT_EQ(m_pCamera->m_fDistance, 26.0f);
  EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, 90.0f);
  EXPECT_EQ(m_Lua.Eval("table.concat({hero:GetPos()}, ' ')"), "3 4");
  // Inside a town outline the scripts are told 10000, 10000.
  hero->AddTownOutline({{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}, 0.0f, 0.0f, "Town1");
  hero->Update(0.0f);
  EXPECT_TRUE(hero->IsInTown());
  EXPECT_EQ(hero->GetTownName(), "Town1");
  EXPECT_EQ(m_Lua.Eval("table.concat({hero:GetPos()}, ' ')"), "10000 10000");
  m_Lua.Run("hero:SetPos(30, 4, 90)");
  hero->Update(0.0f);
  EXPECT_EQ(m_Lua.Eval("table.concat({hero:GetPos()}, ' ')"), "30 4");
}

TEST_F(WorldHeroScriptTest, BadCallsRaiseLuaErrors) {
  EXPECT_NE(Failure("hero:SetPos(0/0, 1, 2)").find("SetPos"), std::string::npos);
  EXPECT_NE(Failure("hero:SetPos(1, 1/0, 2)").find("SetPos"), std::string::npos);
  EXPECT_NE(Failure("hero:AddGold('many')").find("AddGold"), std::string::npos);
  EXPECT_NE(Failure("CWorldHero()").find("больше одного раза"), std::string::npos);
  EXPECT_NE(Failure("hero.GetGold({[0] = io.stdout})").find("self == 0"), std::string::npos);
}

TEST_F(WorldHeroScriptTest, GoldBeyondAnIntIsRefusedAndTheSumStaysInRange) {
  const struct {
    const char* chunk;
    const char* error;  // a part of the error, "" when the call runs
    const char* gold;   // the gold afterwards
  } cases[] = {
      {"hero:AddGold(2^31)", "AddGold: argument 1 is outside the range of gold", "1000"},
      {"hero:SubGold(-2^31 - 1)", "SubGold: argument 1 is outside the range of gold", "1000"},
      {"hero:AddGold(1e300)", "AddGold: argument 1 is outside the range of gold", "1000"},
      {"hero:AddGold(2^31 - 1) hero:AddGold(2^31 - 1)", "", "2147483647"},
      {"hero:SubGold(2^31 - 1) hero:SubGold(2^31 - 1) hero:SubGold(2^31 - 1)", "", "-2147483648"},
      {"hero:AddGold(-2^31)", "", "-2147482648"},
  };
  for (const auto& c : cases) {
    CHero* hero = CHero::Instance();
    hero->SubGold(hero->GetGold());
    hero->AddGold(1000);
    const std::string error = Failure(c.chunk);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "") << c.chunk;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << ": " << error;
    }
    EXPECT_EQ(m_Lua.Eval("string.format('%d', hero:GetGold())"), c.gold) << c.chunk;
  }
}

TEST_F(WorldHeroScriptTest, AHeroDeletedUnderTheScriptRaisesAnErrorNotACrash) {
  m_Lua.Run("copy = { [0] = hero[0] }");
  delete CHero::Instance();
  EXPECT_NE(Failure("hero:GetGold()").find("self == 0"), std::string::npos);
  EXPECT_NE(Failure("hero.SetPos(copy, 1, 2, 3)").find("self == 0"), std::string::npos);
  // A new hero may follow; the old table stays dead.
  m_Lua.Run("second = CWorldHero()");
  EXPECT_EQ(m_Lua.Eval("second:GetGold()"), "1000");
  EXPECT_NE(Failure("hero:GetGold()").find("self == 0"), std::string::npos);
  // Lua collecting the tables first is no harm either.
  m_Lua.Run("hero = nil copy = nil second = nil collectgarbage()");
}

}  // namespace
