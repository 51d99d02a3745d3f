// The unit sound manager on the loopback device, with stand-in objects: footsteps start at
// their animation offsets once per cycle, a set made mid-animation joins in step, sets of a
// wrapped animation play out, water steps, hearing distance, blow sounds, the volume, and
// refused descriptions.
#include "sound/UnitSoundManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/FileSystemArchive.h"
#include "core/Input.h"
#include "platform/CRuntime.h"
#include "platform/DIKeyCodes.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"
#include "tests/sound/SoundFixture.h"

using NSound::UnitSoundManager;

namespace {

// An animated object: the test moves its animation on with Step.
class CFakeUnit final : public NSound::iSoundUnit {
 public:
  // The default position is about 10 units from the eye, which the fixture puts at the origin, and
  // its height of 1 is one at which the water-step cases expect land sounds.
  explicit CFakeUnit(const char* anim, D3DXVECTOR3 position = {0, 1, 10}) : m_sAnim(anim), m_vPosition(position) {}

  D3DXVECTOR3* GetPosition() override { return &m_vPosition; }
  const std::string& GetAnimName() override { return m_sAnim; }
  float GetAnimProgress() override { return m_fProgress; }
  float GetLastAnimProgress() override { return m_fLast; }
  // With a duration of 1000 ms a progress of 0.15 is 150 ms, so the walk offsets of 100 and 600
  // are reached at 0.1 and 0.6.
  float GetAnimDuration() override { return 1000.0f; }
  const std::string& GetAttackMaterial() override { return m_sAttack; }
  const std::string& GetDefenseMaterial() override { return m_sDefence; }

  // Keeps the progress of the step before, so an update can see which offsets lie between the two.
  // A wrap shows as a last value above the new one, such as 0.65 followed by 0.1.
  void Step(float progress) {
    m_fLast = m_fProgress;
    m_fProgress = progress;
  }

  std::string m_sAnim;
  D3DXVECTOR3 m_vPosition;
  float m_fProgress = 0.0f;
  float m_fLast = 0.0f;
  std::string m_sAttack;
  std::string m_sDefence;
};

// The order of the files matters: in wade, entries 0 to 3 are land steps, 4 to 7 shallow ones and
// 8 to 11 deep ones. The second Wade entry and Short have fewer files than that, to test the water
// rules on lists that are too small.
const char* const kAnimations =
    "local wade = { 'land1.wav', 'land2.wav', 'land3.wav', 'land4.wav',\n"
    "  'Water_step1_a.wav', 'Water_step1_b.wav', 'Water_step1_c.wav', 'Water_step1_d.wav',\n"
    "  'Water_step2_a.wav', 'Water_step2_b.wav', 'Water_step2_c.wav', 'Water_step2_d.wav' }\n"
    "AnimationSounds = {\n"
    "  walk = { NearDistance = 5, FarDistance = 100, SoundCombination = {\n"
    "    { PlayStartOffset = 100, RandomSounds = { 'step1.wav' } },\n"
    "    { PlayStartOffset = 600, RandomSounds = { 'step2.wav' } } } },\n"
    "  Wade = { NearDistance = 5, FarDistance = 100, SoundCombination = {\n"
    "    { PlayStartOffset = 0, RandomSounds = wade },\n"
    "    { PlayStartOffset = 0, RandomSounds = { 'land1.wav' } } } },\n"
    "  Short = { NearDistance = 5, FarDistance = 100, SoundCombination = {\n"
    "    { PlayStartOffset = 0, RandomSounds = { 'land1.wav', 'Water_step1_a.wav' } } } },\n"
    "}\n";

const char* const kBlows =
    "UnitsInteractionSoundsMap = { Sword = { Armor = { NearDistance = 5, FarDistance = 100,"
    " Sounds = { 'clang.wav' } } } }\n";

class UnitSoundManagerTest : public CSoundFixture {
 protected:
  // The order counts: the sound system runs before the manager exists, and the VM, the mounted
  // archive and the script reader are all in place before Load runs the description scripts.
  void SetUp() override {
    CSoundFixture::SetUp();
    m_pVM = std::make_unique<nScript::VM>();
    g_pfnConsoleOutput = [](const char* text) { std::fputs(text, stderr); };  // a panic shows why
    CArchiveFixture archive;
    archive.Add("testanimations.lua", kAnimations).Add("testblows.lua", kBlows);
    // The shipped descriptions, with stand-ins for the generated sounds.
    for (const char* name : {"AnimationSounds.lua", "UnitsInteractionSoundsMap.lua"}) {
      std::string stored = name;
      // The archive holds lower-case names, while Load is given names such as TestAnimations. The
      // cast to unsigned char is needed because tolower is undefined for negative values other
      // than EOF.
      for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      archive.Add(stored, ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/" + name));
    }
    // Three broken descriptions for BadDescriptionsAreRefused: a table where a file name belongs,
    // an animation with no SoundCombination, and a number where the list of blow sounds belongs.
    archive.Add("badname.lua", "AnimationSounds = { a = { SoundCombination = { { RandomSounds = { {} } } } } }");
    archive.Add("nocombination.lua", "AnimationSounds = { a = { NearDistance = 1 } }");
    archive.Add("badblow.lua", "UnitsInteractionSoundsMap = { Sword = { Armor = { Sounds = 7 } } }");
    // 100 ms sounds, mono for the positional output.
    for (const char* name : {"step1.wav", "step2.wav", "clang.wav", "land1.wav", "land2.wav", "land3.wav", "land4.wav",
                             "water_step1_a.wav", "water_step1_b.wav", "water_step1_c.wav", "water_step1_d.wav",
                             "water_step2_a.wav", "water_step2_b.wav", "water_step2_c.wav", "water_step2_d.wav"})
      archive.Add(name, MakeWave(1, 22050, 16, 2205, 441.0));
    m_Env.WriteArchive(0, archive.Build());
    m_Env.Mount();
    new fs::FileSystemArchive;  // the scripts' reader, deleted by the file system set-up
    m_pUnits = std::make_unique<UnitSoundManager>();
    // With the eye at the origin, the distance to an object is simply the length of its position
    // vector.
    m_pUnits->SetEyeQuery([] { return D3DXVECTOR3(0, 0, 0); });
    m_pUnits->Load(200.0f, "TestAnimations", "TestBlows");
  }
  // Undoes SetUp backwards. The manager goes first, while the VM and the sound system it works
  // with still exist; the base class then deletes every sound left. The console hook is a global,
  // so it is put back for the tests that follow.
  void TearDown() override {
    m_pUnits.reset();
    m_pVM.reset();
    g_pfnConsoleOutput = ConsoleOutputNothing;
    CSoundFixture::TearDown();
  }

  // Slots follow the order of the SoundCombination entries. Null means that the unit has no
  // current set, that the index is past its end, or that the entry got no sound, as with some
  // water steps. The set owns the sound, so fetch the pointer again after each update.
  NSound::Sound3D* Slot(CFakeUnit& unit, std::size_t i) const {
    const UnitSoundManager::SoundSet* set = m_pUnits->FindCurrentSet(&unit);
    return set != nullptr && i < set->sounds.size() ? set->sounds[i].get() : nullptr;
  }
  bool Playing(CFakeUnit& unit, std::size_t i) const {
    NSound::Sound3D* sound = Slot(unit, i);
    return sound != nullptr && sound->IsPlaying();
  }
  // The step must come before the update, which compares the last and the new progress. Playback
  // does not move here: on the loopback device it advances only when a test calls Render.
  void StepTo(CFakeUnit& unit, float progress) const {
    unit.Step(progress);
    m_pUnits->Update(33.3f);
  }

  // Declared before the manager so that it is destroyed after it, even if TearDown did not reset
  // them.
  std::unique_ptr<nScript::VM> m_pVM;
  std::unique_ptr<UnitSoundManager> m_pUnits;
};

}  // namespace

TEST_F(UnitSoundManagerTest, ShippedDescriptionsLoad) {
  // This second Load takes the place of the test descriptions: their walk has one file per step,
  // so the 12 files expected below can only come from the shipped script.
  m_pUnits->Load(200.0f, "AnimationSounds", "UnitsInteractionSoundsMap");
  const auto& animations = *m_pUnits->GetAnimationSounds();
  ASSERT_EQ(animations.count("walk"), 1u);
  ASSERT_EQ(animations.count("attack"), 1u);
  for (const NSound::ST_COMBINATION_SOUND& step : animations.at("walk").entries) {
    EXPECT_EQ(step.files.size(), 12u);  // room for every water-step rule
    EXPECT_TRUE(step.hasWaterStep);
  }
  const auto& blows = *m_pUnits->GetInteractionSounds();
  for (const char* attack : {"Blade", "Claw"})
    for (const char* defence : {"Armor", "Flesh"}) EXPECT_EQ(blows.at(attack).at(defence).files.size(), 2u);
}

TEST_F(UnitSoundManagerTest, FootstepsStartAtTheirOffsetsOncePerCycle) {
  CFakeUnit unit("WALK");  // descriptions are found lower-cased
  m_pUnits->AddUnit(&unit, false, false);
  // At 50 ms the set exists, but the first offset of 100 ms has not been reached, so its sound is
  // silent.
  StepTo(unit, 0.05f);
  ASSERT_NE(m_pUnits->FindCurrentSet(&unit), nullptr);
  EXPECT_FALSE(Playing(unit, 0));
  StepTo(unit, 0.15f);
  EXPECT_TRUE(Playing(unit, 0));
  EXPECT_LE(Slot(unit, 0)->GetPosition(), 1);  // from its start
  EXPECT_FALSE(Playing(unit, 1));
  // 2000 frames are about 45 ms, so the 100 ms step is still sounding throughout the measured
  // part.
  EXPECT_GT(Rms(Render(2000), 0), 0.01);  // heard
  StepTo(unit, 0.65f);
  EXPECT_TRUE(Playing(unit, 1));

  // The animation wraps while the second step still sounds: the old set plays it out
  // among the released ones and a new set starts the first step again.
  StepTo(unit, 0.1f);
  EXPECT_EQ(m_pUnits->GetReleasedSetCount(&unit), 1u);
  EXPECT_TRUE(Playing(unit, 0));
  // A quarter of a second outlasts the 100 ms sounds. The released set is dropped only by the
  // update after that, which finds its sounds ended.
  Render(CSoundFixture::RATE / 4);
  StepTo(unit, 0.3f);
  EXPECT_EQ(m_pUnits->GetReleasedSetCount(&unit), 0u);

  // Once both have played and ended, the next cycle plays them again.
  StepTo(unit, 0.7f);
  // Going from 0.3 to 0.7 crossed the second offset at 600 ms; this lets that sound end before the
  // wrap, so the new cycle starts with nothing left over.
  Render(CSoundFixture::RATE / 4);
  StepTo(unit, 0.9f);
  StepTo(unit, 0.12f);
  EXPECT_TRUE(Playing(unit, 0));
  m_pUnits->RemoveUnit(&unit);
  EXPECT_EQ(m_pUnits->FindCurrentSet(&unit), nullptr);
}

TEST_F(UnitSoundManagerTest, UnitComingNearMidAnimationJoinsInStep) {
  CFakeUnit unit("walk", {0, 1, 500});
  m_pUnits->AddUnit(&unit, false, false);
  StepTo(unit, 0.1f);
  EXPECT_EQ(m_pUnits->FindCurrentSet(&unit), nullptr);  // beyond hearing distance
  EXPECT_TRUE(m_pUnits->GetNearUnits().empty());
  unit.m_vPosition = {0, 1, 10};
  StepTo(unit, 0.15f);  // 150 ms: 50 ms into the first step
  ASSERT_TRUE(Playing(unit, 0));
  // Nothing has been rendered since the sound started, so a position of 50 ms can only come from
  // starting it part-way in. A sound played from its beginning would read 0.
  EXPECT_NEAR(Slot(unit, 0)->GetPosition(), 50, 1);
}

TEST_F(UnitSoundManagerTest, WaterStepsPickByHeight) {
  struct Case {
    const char* anim;
    float y;
    std::size_t slot;
    std::set<std::string> allowed;  // empty: no sound
  };
  // The names are compared as the script spells them, with a capital W, although the archive
  // stores them in lower case.
  const std::set<std::string> land = {"land1.wav", "land2.wav", "land3.wav", "land4.wav"};
  const std::set<std::string> shallow = {"Water_step1_a.wav", "Water_step1_b.wav", "Water_step1_c.wav",
                                         "Water_step1_d.wav"};
  std::set<std::string> all = land;
  all.insert(shallow.begin(), shallow.end());
  for (const char* deep : {"Water_step2_a.wav", "Water_step2_b.wav", "Water_step2_c.wav", "Water_step2_d.wav"})
    all.insert(deep);
  // Each case gives the animation, the height, the slot and the names allowed. For the first Wade
  // entry a height of 1 allows the land files, -1 the shallow ones and -3 all twelve.
  const std::vector<Case> cases = {
      {"Wade", 1.0f, 0, land},  {"Wade", -1.0f, 0, shallow}, {"Wade", -3.0f, 0, all},
      {"Wade", 1.0f, 1, {"land1.wav"}}, {"Wade", -1.0f, 1, {}}, {"Wade", -3.0f, 1, {}},
      // Too few files for the shallow rule: the pick is kept to the list; no deep files.
      {"Short", -1.0f, 0, {"land1.wav"}},  {"Short", -3.0f, 0, {}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    // The same seed for every case makes the draws repeatable from run to run.
    CrtSrand(12345);
    for (int draw = 0; draw < 40; ++draw) {
      // A file is picked when a set is made, so each draw uses a new unit to get a new pick.
      CFakeUnit unit(c.anim, {0, c.y, 10});
      m_pUnits->AddUnit(&unit, false, false);
      StepTo(unit, 0.5f);
      ASSERT_NE(m_pUnits->FindCurrentSet(&unit), nullptr);
      // The file name is read rather than Playing: the unit joins 500 ms after offset 0, when a
      // 100 ms sound would already be over, yet the slot still holds the chosen sound.
      if (NSound::Sound3D* sound = Slot(unit, c.slot)) seen.insert(sound->GetFileName());
      // The unit is local to this iteration, so the manager must let go of its pointer before the
      // unit is destroyed.
      m_pUnits->RemoveUnit(&unit);
    }
    for (const std::string& name : seen) EXPECT_EQ(c.allowed.count(name), 1u) << c.anim << " " << c.y << " " << name;
    if (c.allowed.empty()) {
      EXPECT_TRUE(seen.empty()) << c.anim << " " << c.y;
    }
    // With four equally likely files, the chance that 40 draws show fewer than three of them is
    // below one in a hundred billion, so a failure points to the picking and not to bad luck.
    if (c.allowed.size() == 4) {
      EXPECT_GE(seen.size(), 3u) << c.anim << " " << c.y;  // really random
    }
  }
}

TEST_F(UnitSoundManagerTest, BlowsSoundByMaterialWithinHearingDistance) {
  CFakeUnit attacker("idle");
  attacker.m_sAttack = "Sword";
  CFakeUnit target("idle", {0, 0, 20});
  target.m_sDefence = "Armor";
  // Neither object was added with AddUnit: a blow needs only their positions, the attacker's
  // attack material and the target's defence material.
  m_pUnits->PlayInteractionSound(&attacker, &target);
  ASSERT_EQ(m_pUnits->GetOneShots().size(), 1u);
  // The one-shot list owns the blow, so this pointer must not be used after the update below
  // deletes it.
  NSound::Sound3D* blow = m_pUnits->GetOneShots().front().get();
  EXPECT_TRUE(blow->IsPlaying());
  EXPECT_GT(Rms(Render(2000), 0), 0.01);
  m_pUnits->SetMasterVolume(0.5f);  // a playing blow changes at once
  EXPECT_FLOAT_EQ(blow->GetVolume(), 0.5f);

  // Only the target moves away while the attacker stays near, so it is the target's distance from
  // the eye that silences the blow.
  target.m_vPosition = {0, 0, 250};
  m_pUnits->PlayInteractionSound(&attacker, &target);  // too far
  target.m_vPosition = {0, 0, 20};
  target.m_sDefence = "armor";  // materials match exactly
  m_pUnits->PlayInteractionSound(&attacker, &target);
  EXPECT_EQ(m_pUnits->GetOneShots().size(), 1u);

  Render(CSoundFixture::RATE / 4);
  m_pUnits->Update(33.3f);
  EXPECT_TRUE(m_pUnits->GetOneShots().empty());  // ended blows are deleted
}

TEST_F(UnitSoundManagerTest, VolumeFromLuaAndKeys) {
  // SetVolume also stores the volume in the configuration, so the singleton is made first and
  // destroyed at the end of the test.
  CSingleton<CConfig>::Instance();
  m_pVM->DoString("UnitSoundManager:SetVolume(0.3)");
  EXPECT_FLOAT_EQ(m_pUnits->GetMasterVolume(), 0.3f);
  EXPECT_FLOAT_EQ(CSingleton<CConfig>::m_instance->m_fUnitSoundVolume, 0.3f);
  // The volume is a float, and 0.3 as a float is about 0.30000001, so an exact comparison with
  // Lua's 0.3 could fail.
  m_pVM->DoString("assert(math.abs(UnitSoundManager:GetVolume() - 0.3) < 1e-6)");
  // select('#') counts the returned values, so this tells no result at all from a single nil.
  m_pVM->DoString("assert(select('#', UnitSoundManager:PlayVolumeMusic()) == 0)");

  auto input = std::make_unique<CInput>();
  CSingleton<CInput>::m_instance = input.get();
  // 0x80 is the bit DirectInput sets for a key that is held down.
  input->m_KeyState[DIK_NUMPAD3] = 0x80;
  // Getting from 0.3 to 1.0 in 20 updates takes at least 0.035 each. The other key, tested below,
  // moves the volume by 0.05 an update.
  for (int i = 0; i < 20; ++i) m_pUnits->Update(33.3f);
  EXPECT_FLOAT_EQ(m_pUnits->GetMasterVolume(), 1.0f);  // clamped
  input->m_KeyState[DIK_NUMPAD3] = 0;
  input->m_KeyState[DIK_NUMPAD1] = 0x80;
  m_pUnits->Update(33.3f);
  EXPECT_NEAR(m_pUnits->GetMasterVolume(), 0.95f, 1e-6);
  // The singleton pointer does not own the input object, so it is cleared before the object is
  // freed.
  CSingleton<CInput>::m_instance = nullptr;
  input.reset();
  KillSingleton<CConfig>();
}

TEST_F(UnitSoundManagerTest, BadDescriptionsAreRefused) {
  // Each pair has one broken script and one good one, so the refusal can be put down to the broken
  // one.
  for (const auto& [animations, blows] : {std::pair{"BadName", "TestBlows"},
                                          std::pair{"NoCombination", "TestBlows"},
                                          std::pair{"TestAnimations", "BadBlow"}}) {
    const std::string text = GameExceptionText([&] { m_pUnits->Load(200.0f, animations, blows); });
    EXPECT_FALSE(text.empty()) << animations << " " << blows;
  }
}
