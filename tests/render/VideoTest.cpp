// Video textures and the full-screen player on the offscreen device: a generated clip's
// frames read back from the screen, a ".bik" texture handle at a known time, the player's
// skip keys and close requests, placement on the screen, and the errors of bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/EventInjection.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "render/AviTexture.h"
#include "render/PlayVideoClip.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/VideoClip.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/DemoClip.h"

namespace {

constexpr unsigned SCREEN_W = 128;
constexpr unsigned SCREEN_H = 96;

std::string ExceptionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const CGameException& e) {
    return e;
  }
  return "(no exception)";
}

// The frame code of the back buffer, where a clip fills the whole screen.
int ScreenCode(const CRenderTestEnv& env, const ST_DEMO_CLIP& clip) {
  const ST_PIXELS pixels = env.ReadBack();
  const unsigned sx = pixels.m_nWidth / static_cast<unsigned>(clip.width);
  const unsigned sy = pixels.m_nHeight / static_cast<unsigned>(clip.height);
  return ReadFrameCode(clip, [&](int x, int y) { return pixels.At(x * sx, y * sy); });
}

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("movie.fx", ReadSourceFile("content/Movie.fx"));  // the player's sprite effect
  }
  void TearDown() override { CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing; }

  CRenderTestEnv m_Env{SCREEN_W, SCREEN_H};
};

// What the player's frame observer does: keys and close requests at chosen frames.
struct SPlayerScript {
  static inline unsigned s_nShown = 0;
  static inline unsigned s_nPressAt[2] = {0, 0};
  static inline const char* s_pKey = "Escape";
  static inline unsigned s_nCloseAt = 0;

  static void Reset(const char* key, unsigned first, unsigned second, unsigned closeAt = 0) {
    s_nShown = 0;
    s_pKey = key;
    s_nPressAt[0] = first;
    s_nPressAt[1] = second;
    s_nCloseAt = closeAt;
    CVideoClip::s_testSeamFrameShown = &OnFrame;
  }
  static void OnFrame(unsigned shown) {
    s_nShown = shown;
    for (unsigned at : s_nPressAt) {
      if (shown == at) {
        InjectKey(s_pKey, true);
        InjectKey(s_pKey, false);
      }
    }
    if (shown == s_nCloseAt) PostMessage(nullptr, WM_QUERYENDSESSION, 0, 0);
  }
};

}  // namespace

TEST_F(VideoTest, ClipFramesShowOnTheScreen) {
  const ST_DEMO_CLIP clip = SmallCodedClip(30, 25);
  m_Env.Add("clip.bik", MakeClipBytes(clip)).Mount();
  CVideoClip player("clip.bik", 0);
  EXPECT_EQ(player.m_BinkFile.GetFrameCount(), 30u);
  EXPECT_EQ(player.m_BinkFile.GetFrameRate(), 25u);
  player.Draw(0, 0, SCREEN_W, SCREEN_H);
  for (unsigned frame : {0u, 13u, 4u, 29u}) {
    player.m_BinkFile.GotoFrame(frame);
    player.m_BinkFile.DecodeFrame();
    player.Present();
    EXPECT_EQ(ScreenCode(m_Env, clip), static_cast<int>(frame));
  }
  CRenderTestEnv::SaveScreenshot("video_frame29");
}

TEST_F(VideoTest, TextureHandleShowsTheFrameOfItsTime) {
  const ST_DEMO_CLIP clip = SmallCodedClip(30, 25);
  m_Env.Add("clip.bik", MakeClipBytes(clip)).Mount();
  CTexture texture("clip.bik", 0);
  EXPECT_EQ(texture.GetFrameCount(), 30u);
  EXPECT_EQ(texture.m_fStep, 40.0f);  // 25 frames per second
  // 7 steps of 40 ms: frame 7 at 280 ms.
  TextureUpdator::Instance()->Update(7 * 40.0f + 1.0f);
  EXPECT_EQ(texture.GetCurrentFrame(), 7);
  CVideoClip screen("clip.bik", 0);  // a sprite and device set-up to draw the handle's texture
  screen.m_pSprite->SetTexture(texture.GetD3DTexture());
  screen.Draw(0, 0, SCREEN_W, SCREEN_H);
  screen.Present();
  EXPECT_EQ(ScreenCode(m_Env, clip), 7);
}

TEST_F(VideoTest, SameFrameTwiceIsDecodedOnce) {
  m_Env.Add("clip.bik", MakeClipBytes(SmallCodedClip(30, 25))).Mount();
  CAviTexture video("clip.bik");
  EXPECT_EQ(video.GetWidth(), 64u);
  EXPECT_EQ(video.GetHeight(), 48u);
  IDirect3DTexture9* texture = video.GetD3DTexture(3);
  ASSERT_NE(texture, nullptr);
  // A mark in the texture survives a second request for frame 3, not one for frame 4.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<std::uint32_t*>(locked.pBits) = 0x12345678u;
  texture->UnlockRect(0);
  auto first = [&] {
    D3DLOCKED_RECT l{};
    texture->LockRect(0, &l, nullptr, D3DLOCK_READONLY);
    const std::uint32_t v = *static_cast<std::uint32_t*>(l.pBits);
    texture->UnlockRect(0);
    return v;
  };
  EXPECT_EQ(video.GetD3DTexture(3), texture);
  EXPECT_EQ(first(), 0x12345678u);
  video.GetD3DTexture(4);
  EXPECT_NE(first(), 0x12345678u);
}

TEST_F(VideoTest, SkipKeysEndTheVideoOnlyAfterTwentyFrames) {
  // 200 frames per second keeps the run short; the player paces itself by the clip's rate.
  m_Env.Add("clip.bik", MakeClipBytes(SmallCodedClip(60, 200))).Mount();
  const struct {
    const char* key;
  } keys[] = {{"Escape"}, {"Return"}, {"Space"}};
  for (const auto& k : keys) {
    CVideoClip player("clip.bik", 0);
    // The first release is too early to skip: it is kept, and the video ends on its 21st
    // frame, before the second release.
    SPlayerScript::Reset(k.key, 5, 24);
    player.Run({VK_ESCAPE, VK_RETURN, VK_SPACE});
    EXPECT_EQ(SPlayerScript::s_nShown, 21u) << k.key;
  }
  // Another key does nothing: the video plays to its end.
  CVideoClip player("clip.bik", 0);
  SPlayerScript::Reset("Q", 22, 30);
  player.Run({VK_ESCAPE, VK_RETURN, VK_SPACE});
  EXPECT_EQ(SPlayerScript::s_nShown, 60u);
}

TEST_F(VideoTest, CloseRequestEndsTheVideoAndStaysQueued) {
  m_Env.Add("clip.bik", MakeClipBytes(SmallCodedClip(60, 200))).Mount();
  ClearMessageQueue();
  CVideoClip player("clip.bik", 0);
  SPlayerScript::Reset("Escape", 0, 0, 3);
  player.Run({VK_ESCAPE});
  EXPECT_EQ(SPlayerScript::s_nShown, 3u);
  MSG msg{};
  bool found = false;
  while (PeekMessage(&msg, PM_REMOVE)) found = found || msg.message == WM_QUERYENDSESSION;
  EXPECT_TRUE(found);
}

TEST_F(VideoTest, PlayerFitsTheVideoToTheScreen) {
  const ST_VIDEO_PLACE full = FitVideoToScreen(640, 480, 1024, 768);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, 1024);
  EXPECT_EQ(full.h, 768);
  const ST_VIDEO_PLACE wide = FitVideoToScreen(640, 360, 1024, 768);
  EXPECT_EQ(wide.x, 0);
  EXPECT_EQ(wide.y, 96);
  EXPECT_EQ(wide.w, 1024);
  EXPECT_EQ(wide.h, 576);
}

TEST_F(VideoTest, BadFilesAndClosedVideosGiveTheirMessages) {
  std::string truncated = MakeClipBytes(SmallCodedClip(30, 25));
  truncated.resize(truncated.size() / 2);
  m_Env.Add("notavideo.bik", "print('a script')\n").Add("cut.bik", truncated).Mount();
  for (const char* name : {"notavideo.bik", "cut.bik"}) {
    const std::string text = ExceptionText([&] { CTexture texture(name, 0); });
    EXPECT_EQ(text.rfind(std::string("Error opening file from memory - '") + name + "'", 0), 0u) << text;
    EXPECT_EQ(m_Env.Dir().empty(), false);
  }
  EXPECT_EQ(CSingleton<CManager<CTextureNode>>::Instance()->GetCount(), 0u);
  NBinkFile::CBinkFile closed;
  closed.Init(g_pD3DDevice);
  EXPECT_EQ(ExceptionText([&] { closed.DecodeFrame(); }), "Trying to operate on not opened file");
  EXPECT_EQ(ExceptionText([&] { closed.Wait(); }), "Trying to operate on not opened file");
}
