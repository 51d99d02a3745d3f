// The start-up videos and "_PlayMovie" on the real engine and the build's content: each
// video is skipped by a released Space (Escape would also reach the first scene, which ends
// the game on it) once it has shown more than 20 frames.
#include <gtest/gtest.h>

#include "platform/EventInjection.h"
#include "render/VideoClip.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

// Counts the videos started and skips each at its 22nd frame.
struct SSkipper {
  static inline int s_nVideos = 0;
  static void OnFrame(unsigned shown) {
    if (shown == 1) ++s_nVideos;
    if (shown == 22) {
      InjectKey("Space", true);
      InjectKey("Space", false);
    }
  }
};

class VideoStart : public ::testing::Test {
 protected:
  void SetUp() override {
    SSkipper::s_nVideos = 0;
    CVideoClip::s_testSeamFrameShown = &SSkipper::OnFrame;
  }
  void TearDown() override { CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing; }
};

}  // namespace

TEST_F(VideoStart, StartUpVideosPlayAndAreSkippedThenTheGameRuns) {
  ST_ENGINE_RUN run;
  run.commandLine = "";
  CEngineHarness game(run);
  game.Start();
  EXPECT_EQ(SSkipper::s_nVideos, 3);
  EXPECT_TRUE(game.RunFrames(3));
}

// Escape pressed and released while each video shows its first frame: each still ends as
// soon as it may be skipped.
struct SEarlyEscape {
  static inline unsigned s_nLast[3] = {};
  static inline int s_nVideos = 0;
  static void OnFrame(unsigned shown) {
    if (shown == 1) {
      ++s_nVideos;
      InjectKey("Escape", true);
      InjectKey("Escape", false);
    }
    if (s_nVideos >= 1 && s_nVideos <= 3) s_nLast[s_nVideos - 1] = shown;
  }
};

TEST_F(VideoStart, AnEscapeInTheFirstFramesSkipsEachVideoOnceItMay) {
  CVideoClip::s_testSeamFrameShown = &SEarlyEscape::OnFrame;
  ST_ENGINE_RUN run;
  run.commandLine = "";
  CEngineHarness game(run);
  game.Start();
  ASSERT_EQ(SEarlyEscape::s_nVideos, 3);
  for (unsigned last : SEarlyEscape::s_nLast) EXPECT_EQ(last, 21u) << "the early Escape was lost";
}

TEST_F(VideoStart, NoLogoStartsWithoutVideosAndScriptsPlayMovies) {
  CEngineHarness game;  // "-nologo"
  game.Start();
  EXPECT_EQ(SSkipper::s_nVideos, 0);
  game.LuaRun("_PlayMovie('logo.bik')");
  EXPECT_EQ(SSkipper::s_nVideos, 1);
  EXPECT_TRUE(game.RunFrames(2));
}
