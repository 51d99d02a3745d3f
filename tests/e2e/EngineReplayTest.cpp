// Input played back from "input.dat" reaching the engine and the screens, and a recording
// made with "-save" played back with "-replay" to the same effect. Both start as the player
// starts the game: the start-up videos, then the main menu, from which the input goes
// through the hero choice to the scenes that stand in for the world level.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Input.h"
#include "core/InputFrame.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "platform/EventInjection.h"
#include "render/VideoClip.h"
#include "screens/ChooseHeroScene.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

// The start-up videos are skipped by a released Space as soon as they take it. A video reads
// the window's messages, which a replay does not replace.
void SkipVideoInEngineReplay(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

struct SSkipVideos {
  SSkipVideos() { CVideoClip::s_testSeamFrameShown = &SkipVideoInEngineReplay; }
  ~SSkipVideos() { CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing; }
};

// Centres of the buttons that lead from the main menu to a new game, in the harness's
// 480 x 360 window: "New game" on the menu, "Choose" on the hero choice.
constexpr int NEW_GAME_X = 240, NEW_GAME_Y = 148;
constexpr int CHOOSE_X = 240, CHOOSE_Y = 316;

std::string FrameBytes(const CInputFrame& frame) {
  std::string bytes(frame.GetByteSize(), '\0');
  frame.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

// Two frames: the cursor (which a replay starts in the corner) to "New game" with a click,
// then to "Choose" with a click.
std::string FramesToTheStandIn() {
  CInputFrame frame;
  frame.m_Buttons = {NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP};
  frame.m_fDX = NEW_GAME_X;
  frame.m_fDY = NEW_GAME_Y;
  std::string frames = FrameBytes(frame);
  frame.m_fDX = CHOOSE_X - NEW_GAME_X;
  frame.m_fDY = CHOOSE_Y - NEW_GAME_Y;
  return frames + FrameBytes(frame);
}

void ClickAt(int x, int y, int fromX, int fromY) {
  InjectMouseMove(x, y, x - fromX, y - fromY);
  InjectMouseButton(InjectedButton::Left, true, x, y);
  InjectMouseButton(InjectedButton::Left, false, x, y);
}

// "input.dat": uint32 byte count, then frames of {held keys, key events, buttons, motion}.
std::string ReplayFile(const std::string& frames) {
  std::string file(4, '\0');
  for (int i = 0; i < 4; ++i) file[i] = static_cast<char>((frames.size() >> (8 * i)) & 0xFF);
  return file + frames;
}

std::string ReplayOfKeys(const std::vector<std::uint8_t>& keys) {
  std::string frames = FramesToTheStandIn();
  for (std::uint8_t key : keys) {
    const std::uint8_t frame[17] = {0, 1, key, 1, 0};  // no held keys, one key down, no buttons, no motion
    frames.append(reinterpret_cast<const char*>(frame), sizeof(frame));
  }
  return ReplayFile(frames);
}

// What one input frame left for the game to read: held keys, key events, button events and
// the motion.
std::string InputSnapshot(const CInput& input) {
  std::string text = "held";
  for (int key = 0; key < 256; ++key) {
    if ((input.m_KeyState[key] & 0x80) != 0) text += " " + std::to_string(key);
  }
  text += " | keys";
  for (std::size_t i = 0; i < input.m_Keys.GetCount(); ++i) {
    text += " " + std::to_string(input.m_Keys[i].key) + (input.m_Keys[i].isDown != 0 ? "+" : "-");
  }
  text += " | buttons";
  for (std::size_t i = 0; i < input.m_Buttons.GetCount(); ++i) text += " " + std::to_string(input.m_Buttons[i]);
  text += " | motion " + std::to_string(input.m_fDX) + " " + std::to_string(input.m_fDY) + " " +
          std::to_string(input.m_fWheel);
  return text;
}

// A scene whose look and log follow the keys, with the shift state the scripts read.
const char* const LOGGING_SCENES = R"(
TestScenes = {
  First = "Title",
  Title = {
    Color = 0xFF202020,
    Rect = {200, 150, 400, 300},
    Log = "",
    OnKey = function(self, key, isDown)
      self.Log = self.Log .. key .. (isDown and "+" or "-") .. (IsShiftDown() and "S" or "") .. " "
      if isDown then self.Color = 0xFF000000 + key * 0x030507 end
    end,
  },
}
)";

const char* const KEY_SCENES = R"(
TestScenes = {
  First = "Title",
  Title = {
    Keys = "",
    OnKey = function(self, key, isDown)
      if isDown then self.Keys = self.Keys .. key .. " " end
      if isDown and key == 1 then self.Quit = true end
    end,
  },
}
)";

}  // namespace

TEST(EngineReplay, ReplayedKeysReachTheSceneScriptAndTheEngine) {
  // Through the menu and the hero choice, then 'A', Print Screen (taken by the engine and
  // seen by the scene too), then Esc, which the script answers by ending the game.
  const SSkipVideos skip;
  CEngineHarness game({.commandLine = "-replay",
                       .extraFiles = {{"input.dat", ReplayOfKeys({30, 183, 1})}, {"testscenes.lua", KEY_SCENES}}});
  game.Start();
  EXPECT_TRUE(game.RunUntil([&] { return game.Ended(); }, 5000) || game.Ended());
  ASSERT_TRUE(game.Ended()) << "the replayed Esc did not end the game";
  EXPECT_EQ(game.LuaString("TestScenes.Title.Keys"), "30 183 1 ");
  EXPECT_TRUE(std::filesystem::exists(game.ScreenshotDir() + "ScreenShot000.jpg"));
  EXPECT_FALSE(std::filesystem::exists(game.ScreenshotDir() + "ScreenShot001.jpg"));
}

TEST(EngineReplay, ARecordingPlayedBackGivesTheSameFrames) {
  using Step = std::function<void()>;
  // Each step's events land in one recorded frame: the next step waits for that frame.
  const std::vector<Step> steps = {
      [] { ClickAt(NEW_GAME_X, NEW_GAME_Y, 0, 0); },
      [] { ClickAt(CHOOSE_X, CHOOSE_Y, NEW_GAME_X, NEW_GAME_Y); },
      [] { InjectKey("Left Shift", true); },
      [] {
        InjectKey("A", true);
        InjectKey("A", false);
      },
      [] { InjectKey("Left Shift", false); },
      [] { InjectMouseMove(CHOOSE_X + 5, CHOOSE_Y - 3, 5, -3); },
      [] {
        InjectMouseButton(InjectedButton::Left, true, CHOOSE_X + 5, CHOOSE_Y - 3);
        InjectMouseWheel(1);
      },
      [] { InjectMouseButton(InjectedButton::Left, false, CHOOSE_X + 5, CHOOSE_Y - 3); },
      [] { InjectKey("B", true); },
      [] { InjectKey("B", false); },
  };
  const std::map<std::string, std::string> scenes = {{"testscenes.lua", LOGGING_SCENES}};
  constexpr int LIMIT = 100000;  // turns of the loop for one recorded frame, far more than it takes
  const SSkipVideos skip;

  std::vector<std::string> recordedFrames;
  std::string recording, recordedLog, recordedColour;
  std::vector<std::uint32_t> recordedScreen;
  {
    CEngineHarness game({.commandLine = "-save", .extraFiles = scenes});
    game.Start();
    const CInput& input = *game.Engine()->m_pInput;
    ASSERT_EQ(input.m_eMode, IM_RECORD);
    // One turn of the loop; a frame recorded in it is noted.
    auto turn = [&] {
      const std::uint32_t before = input.GetRecordedSize();
      if (!game.RunFrames(1)) return false;
      if (input.GetRecordedSize() != before) recordedFrames.push_back(InputSnapshot(input));
      return true;
    };
    auto untilRecorded = [&] {
      const std::size_t frames = recordedFrames.size();
      for (int i = 0; i < LIMIT && recordedFrames.size() == frames; ++i) {
        if (!turn()) return false;
      }
      return recordedFrames.size() > frames;
    };
    ASSERT_TRUE(untilRecorded());
    for (const Step& step : steps) {
      step();
      ASSERT_TRUE(untilRecorded());
    }
    ASSERT_TRUE(turn() && turn());  // the last frame's effects drawn (a frame they record is noted too)
    ASSERT_EQ(game.Engine()->GetCurrentScene(), static_cast<CScene*>(game.Engine()->GetFirstScene())) << "the recording left the menu";
    recordedLog = game.LuaString("TestScenes.Title.Log");
    recordedColour = game.LuaString("TestScenes.Title.Color");
    recordedScreen = game.BackBuffer();
    recording.assign(reinterpret_cast<const char*>(input.GetRecording()), input.GetRecordedSize());
  }
  EXPECT_EQ(recordedLog, "42+S 30+S 30-S 42- 48+ 48- ");
  EXPECT_EQ(recordedColour, std::to_string(0xFF000000u + 48u * 0x030507u));
  // The mouse is in the recording too: the move, the press with a wheel notch, the release.
  std::string allFrames;
  for (const std::string& frame : recordedFrames) allFrames += frame + "\n";
  for (const char* expected : {"buttons | motion 5.000000 -3.000000 0.000000",
                               "buttons 0 | motion 0.000000 0.000000 120.000000", "buttons 1 | motion 0.000000"}) {
    EXPECT_NE(allFrames.find(expected), std::string::npos) << expected << " in\n" << allFrames;
  }

  std::vector<std::string> replayedFrames;
  CEngineHarness game({.commandLine = "-replay",
                       .extraFiles = {{"input.dat", ReplayFile(recording)}, {"testscenes.lua", LOGGING_SCENES}}});
  game.Start();
  const CInput& input = *game.Engine()->m_pInput;
  ASSERT_EQ(input.m_eMode, IM_PLAYBACK);
  const int turns = LIMIT * static_cast<int>(recordedFrames.size());
  bool heroChoice = false;
  for (int i = 0; i < turns && input.m_nReplayCursor < recording.size(); ++i) {
    const std::uint32_t before = input.m_nReplayCursor;
    ASSERT_TRUE(game.RunFrames(1));
    if (input.m_nReplayCursor != before) replayedFrames.push_back(InputSnapshot(input));
    heroChoice = heroChoice || dynamic_cast<ChooseHeroScene*>(game.Engine()->GetCurrentScene()) != nullptr;
  }
  ASSERT_TRUE(game.RunFrames(2));
  // The replay went from the menu through the hero choice to the new game's stand-in.
  EXPECT_TRUE(heroChoice);
  // The new game rebuilt the scripts; the chosen hero went over into them.
  EXPECT_EQ(game.LuaString("heroType"), "Warrior");
  EXPECT_EQ(game.Engine()->GetCurrentScene(), static_cast<CScene*>(game.Engine()->GetFirstScene()));
  EXPECT_EQ(replayedFrames, recordedFrames);
  EXPECT_EQ(game.LuaString("TestScenes.Title.Log"), recordedLog);
  EXPECT_EQ(game.LuaString("TestScenes.Title.Color"), recordedColour);
  const std::vector<std::uint32_t> replayedScreen = game.BackBuffer();
  ASSERT_FALSE(recordedScreen.empty());
  EXPECT_TRUE(replayedScreen == recordedScreen) << "the replayed frame looks different";
}
