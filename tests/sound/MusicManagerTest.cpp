// The music manager on the loopback device: states read from a script, the linear
// cross-fade as heard, a fade cut short by a new state, the next track when one ends, the
// volume from Lua and the debug keys, and the errors of bad states and descriptions.
#include "sound/MusicManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "platform/CRuntime.h"
#include "platform/DIKeyCodes.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"
#include "tests/sound/SoundFixture.h"

using NSound::MusicManager;

namespace {

const char* const kStates =
    "Music = { States = {\n"
    "  MainMenu = { RandomMusic = { { FileName = 'menu.wav' } } },\n"
    "  World = { RandomMusic = { { FileName = 'world.wav' } } },\n"
    "  Battle = { RandomMusic = { { FileName = 'short.wav' } } },\n"
    "  InTown = { },\n"
    "} }\n";

class MusicManagerTest : public CSoundFixture {
 protected:
  void SetUp() override {
    CSoundFixture::SetUp();
    m_pVM = std::make_unique<nScript::VM>();
    g_pfnConsoleOutput = [](const char* text) { std::fputs(text, stderr); };  // a panic shows why
  }
  void TearDown() override {
    m_pMusic.reset();
    m_pVM.reset();
    g_pfnConsoleOutput = ConsoleOutputNothing;
    CSoundFixture::TearDown();
  }

  // Mounts the states and their tracks (two seconds of 440 Hz and 660 Hz, and a 50 ms
  // one), plus extra files, and makes the manager with the states loaded.
  void Start(std::vector<std::pair<std::string, std::string>> extra = {}) {
    extra.emplace_back("teststates.lua", kStates);
    // The shipped description, with stand-ins for its generated tracks.
    extra.emplace_back("continent0musicmanager.lua", ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) +
                                                                   "/content/Continent0MusicManager.lua"));
    for (const char* name : {"musicmenu.wav", "musicworld.wav", "musicbattle.wav"})
      extra.emplace_back(name, MakeWave(2, RATE, 16, RATE / 10, 300.0));
    extra.emplace_back("menu.wav", MakeWave(2, RATE, 16, 2 * RATE, 441.0));
    extra.emplace_back("world.wav", MakeWave(2, RATE, 16, 2 * RATE, 660.0));
    extra.emplace_back("short.wav", MakeWave(2, RATE, 16, RATE / 20, 550.0));
    // A plain archive: the scripts' reader (fs::FileSystemArchive, deleted by the file
    // system set-up) and the sounds' read the same file.
    CArchiveFixture archive;
    for (const auto& [name, bytes] : extra) archive.Add(name, bytes);
    m_Env.WriteArchive(0, archive.Build());
    m_Env.Mount();
    new fs::FileSystemArchive;
    m_pMusic = std::make_unique<MusicManager>();
    m_pMusic->LoadStates("TestStates");
  }

  NSound::Sound2D* Track(const char* state) const { return m_pMusic->FindState(state)->front().Get(); }

  void Steps(int n) const {
    for (int i = 0; i < n; ++i) m_pMusic->FixedUpdate();
  }

  std::unique_ptr<nScript::VM> m_pVM;
  std::unique_ptr<MusicManager> m_pMusic;
};

}  // namespace

TEST_F(MusicManagerTest, LoadsEveryStateWithTracksAndSkipsStatesWithout) {
  Start();
  EXPECT_NE(m_pMusic->FindState("MainMenu"), nullptr);
  EXPECT_NE(m_pMusic->FindState("World"), nullptr);
  EXPECT_NE(m_pMusic->FindState("Battle"), nullptr);
  EXPECT_EQ(m_pMusic->FindState("InTown"), nullptr);
  EXPECT_EQ(m_pMusic->GetGroup().GetSounds().size(), 3u);

  // Loaded again (as every continent does): the states keep their first tracks and no
  // unused copies pile up.
  const NSound::Sound2D* menu = Track("MainMenu");
  m_pMusic->LoadStates("TestStates");
  EXPECT_EQ(Track("MainMenu"), menu);
  EXPECT_EQ(m_pMusic->GetGroup().GetSounds().size(), 3u);
  EXPECT_EQ(NSound::Sound::GetLiveCount(), 3u);
}

TEST_F(MusicManagerTest, ShippedStatesLoad) {
  Start();
  MusicManager shipped;
  shipped.LoadStates("Continent0MusicManager");
  for (const char* state : {"MainMenu", "World", "InTown", "Battle"}) {
    ASSERT_NE(shipped.FindState(state), nullptr) << state;
    EXPECT_EQ(shipped.FindState(state)->size(), 1u) << state;
  }
  shipped.SetState("MainMenu", 100);
  EXPECT_TRUE(shipped.GetNextTrack()->IsPlaying());
  m_pMusic->RegisterLua();
}

TEST_F(MusicManagerTest, ScriptsMakeAndDeleteManagersOfTheirOwn) {
  Start();
  NSound::RegisterMusicManagerClass();
  m_pVM->DoString(
      "local m = MusicManager:new() m:SetVolume(0.5) assert(m:GetVolume() == 0.5)"
      " assert(tostring(m):find('^MusicManager %(') ~= nil) m:delete()");
  EXPECT_EQ(MusicManager::Instance(), m_pMusic.get());  // the engine's manager stays the one
  m_pMusic->RegisterLua();  // the global becomes the engine's manager again
  m_pVM->DoString("assert(MusicManager.new == nil) MusicManager:SetVolume(0.75)");
  EXPECT_FLOAT_EQ(m_pMusic->GetMasterVolume(), 0.75f);
}

TEST_F(MusicManagerTest, CrossFadeIsHeardAsALinearRamp) {
  Start();
  m_pMusic->SetState("MainMenu", 10);
  std::vector<double> heard;
  for (int k = 1; k <= 10; ++k) {
    m_pMusic->FixedUpdate();
    // 441 Hz: the measured 1000 frames past the output's own smoothing of a gain change
    // hold whole periods.
    const auto mix = Render(4000);
    heard.push_back(Rms(mix, 0, 3000, 1000));
  }
  ASSERT_GT(heard.back(), 0.2);
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(heard[k - 1] / heard.back(), k / 10.0, 0.01) << "step " << k;
  EXPECT_EQ(m_pMusic->GetCurrentTrack(), Track("MainMenu"));
  EXPECT_FALSE(m_pMusic->IsFading());

  // Menu to world over 4 steps: one falls as the other rises; then the old one stops.
  m_pMusic->SetState("World", 4);
  for (int k = 1; k < 4; ++k) {
    m_pMusic->FixedUpdate();
    EXPECT_NEAR(Track("MainMenu")->GetSentLevel(), 1.0 - k / 4.0, 1e-5) << "step " << k;
    EXPECT_NEAR(Track("World")->GetSentLevel(), k / 4.0, 1e-5) << "step " << k;
  }
  m_pMusic->FixedUpdate();
  EXPECT_FALSE(Track("MainMenu")->IsPlaying());
  EXPECT_TRUE(Track("World")->IsPlaying());
  EXPECT_FLOAT_EQ(Track("World")->GetSentLevel(), 1.0f);
  EXPECT_EQ(m_pMusic->GetCurrentTrack(), Track("World"));
  EXPECT_EQ(m_pMusic->GetNextTrack(), nullptr);
}

TEST_F(MusicManagerTest, NewStateMidFadeFinishesTheRunningFadeFirst) {
  Start();
  m_pMusic->SetState("MainMenu", 100);
  Steps(50);
  ASSERT_NEAR(Track("MainMenu")->GetVolume(), 0.5f, 1e-4);

  // The half-faded menu track becomes current at 0.5 and falls from there over 20 steps.
  m_pMusic->SetState("World", 20);
  EXPECT_EQ(m_pMusic->GetCurrentTrack(), Track("MainMenu"));
  Steps(10);
  EXPECT_NEAR(Track("MainMenu")->GetVolume(), 0.25f, 1e-4);
  EXPECT_NEAR(Track("World")->GetVolume(), 0.5f, 1e-4);
  Steps(10);
  EXPECT_FALSE(Track("MainMenu")->IsPlaying());
  EXPECT_FLOAT_EQ(Track("World")->GetVolume(), 1.0f);
  EXPECT_EQ(m_pMusic->GetFramesLeft(), 0u);
}

TEST_F(MusicManagerTest, EndedTrackIsFollowedByANewOneAtFullVolume) {
  Start();
  m_pMusic->SetState("Battle", 1);
  Steps(1);
  NSound::Sound2D* track = Track("Battle");
  ASSERT_TRUE(track->IsPlaying());
  Render(RATE / 10);  // the 50 ms track ends
  ASSERT_FALSE(track->IsPlaying());

  Steps(2);  // the restart, then its one-step fade
  EXPECT_EQ(m_pMusic->GetState(), "Battle");
  EXPECT_EQ(m_pMusic->GetCurrentTrack(), track);
  EXPECT_TRUE(track->IsPlaying());  // the only track of the state plays again, not stopped
  EXPECT_FLOAT_EQ(track->GetSentLevel(), 1.0f);
  EXPECT_GT(Rms(Render(1024), 0), 0.1);

  // The same state again does nothing, even after its track has stopped.
  Render(RATE / 10);
  m_pMusic->SetState("Battle", 5);
  EXPECT_EQ(m_pMusic->GetFramesLeft(), 0u);
  EXPECT_FALSE(track->IsPlaying());
}

TEST_F(MusicManagerTest, LuaSetsTheVolumeAndFadesTheTrackOut) {
  Start();
  CSingleton<CConfig>::Instance();
  m_pMusic->SetState("MainMenu", 1);
  Steps(1);
  m_pVM->DoString("MusicManager:SetVolume(0.25)");
  EXPECT_FLOAT_EQ(m_pMusic->GetMasterVolume(), 0.25f);
  EXPECT_FLOAT_EQ(CSingleton<CConfig>::m_instance->m_fMusicVolume, 0.25f);
  EXPECT_FLOAT_EQ(Track("MainMenu")->GetSentLevel(), 0.25f);  // the fade position stays 1
  m_pVM->DoString("assert(MusicManager:GetVolume() == 0.25)");
  m_pVM->DoString("assert(tostring(MusicManager):find('^MusicManager %(') ~= nil)");

  m_pVM->DoString("MusicManager:SetVolume(3) MusicManager:SetNumFramesForFade(10)");
  m_pVM->DoString("for i = 1, 5 do MusicManager:Update() end");
  EXPECT_NEAR(Track("MainMenu")->GetSentLevel(), 0.5f, 1e-5);
  m_pVM->DoString("for i = 1, 5 do MusicManager:Update() end");
  EXPECT_FALSE(Track("MainMenu")->IsPlaying());
  EXPECT_EQ(m_pMusic->GetCurrentTrack(), nullptr);

  // A fade of no steps (or fewer) runs no fade at all.
  m_pMusic->SetState("World", 1);
  Steps(1);
  m_pVM->DoString("MusicManager:SetNumFramesForFade(0) MusicManager:Update()");
  EXPECT_TRUE(Track("World")->IsPlaying());
  EXPECT_FLOAT_EQ(Track("World")->GetVolume(), 1.0f);
  KillSingleton<CConfig>();
}

TEST_F(MusicManagerTest, VolumeKeysStepAndClamp) {
  Start();
  auto input = std::make_unique<CInput>();
  CSingleton<CInput>::m_instance = input.get();
  struct Case {
    float start;
    bool lower;
    bool raise;
    float expected;
  };
  for (const Case& c : {Case{0.02f, true, false, 0.0f}, Case{0.98f, false, true, 1.0f}, Case{0.5f, true, false, 0.45f},
                        Case{0.5f, true, true, 0.5f}}) {
    m_pMusic->SetMasterVolume(c.start);
    input->m_KeyState[DIK_NUMPAD7] = c.lower ? 0x80 : 0;
    input->m_KeyState[DIK_NUMPAD9] = c.raise ? 0x80 : 0;
    m_pMusic->FixedUpdate();
    EXPECT_NEAR(m_pMusic->GetMasterVolume(), c.expected, 1e-6) << c.start;
    EXPECT_NEAR(CSingleton<CConfig>::m_instance->m_fMusicVolume, c.expected, 1e-6);
  }
  CSingleton<CInput>::m_instance = nullptr;
  input.reset();
  KillSingleton<CConfig>();
}

TEST_F(MusicManagerTest, BadStatesAndDescriptionsAreRefused) {
  Start({{"badname.lua", "Music = { States = { A = { RandomMusic = { { FileName = {} } } } } }"},
         {"nofile.lua", "Music = { States = { A = { RandomMusic = { { FileName = 'gone.wav' } } } } }"},
         {"nostates.lua", "Music = { }"}});
  EXPECT_EQ(GameExceptionText([&] { m_pMusic->SetState("MainMenu", 0); }), "Количество кадров должно быть больше нуля");
  const std::string unknown = GameExceptionText([&] { m_pMusic->SetState("InTown", 20); });
  EXPECT_EQ(unknown.rfind("MusicManager::SetState - задано несуществующее состояние \"InTown\"", 0), 0u) << unknown;
  // From a script, fewer than one fade step (NaN included) is the same error; a count past
  // the int range is held at it.
  lua_State* L = nScript::g_pLuaState;
  for (const char* steps : {"-5", "0/0", "-1/0", "-1e300", "0.5"}) {
    m_pVM->DoString((std::string("ok = pcall(MusicManager.SetState, MusicManager, 'World', ") + steps + ")").c_str());
    lua_getglobal(L, "ok");
    EXPECT_FALSE(lua_toboolean(L, -1)) << steps;
    lua_pop(L, 1);
    EXPECT_EQ(m_pMusic->GetState(), "") << steps;
  }
  m_pVM->DoString("MusicManager:SetState('World', 1e300)");
  EXPECT_EQ(m_pMusic->GetState(), "World");

  struct Case {
    const char* script;
    const char* names;
  };
  for (const Case& c : {Case{"BadName", "FileName"}, Case{"NoFile", "gone.wav"}, Case{"NoStates", "не Lua-таблица"}}) {
    const std::string text = GameExceptionText([&] { m_pMusic->LoadStates(c.script); });
    EXPECT_NE(text.find(c.names), std::string::npos) << c.script << ": " << text;
  }
}
