// Texture handles and the texture cache on the offscreen device: shared entries and their
// reference counts, frame sets and their animation, unique textures, device loss and
// reset, missing files.
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/TextureManager.h"
#include "render/TextureName.h"
#include "render/TextureUpdator.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    for (const char* frame : {"fire000.tga", "fire001.tga", "fire002.tga", "fire003.tga"})
      m_Env.Add(frame, MakeSolidTga(4, 4, 0xFF000000u | (frame[6] - '0') * 0x40));
    m_Env.Add("grass.dds", ConvertOrEmpty());
    m_Env.Add("plain.tga", MakeSolidTga(8, 4, 0xFF00FF00u));
    m_Env.Add("odd.tga", MakeSolidTga(3, 5, 0xFF00FF00u));
    m_Env.Mount();
    m_pCache = CSingleton<CManager<CTextureNode>>::Instance();
  }

  // A small DXT1 file from ImageMagick (or an 8 x 8 uncompressed one written here).
  static std::string ConvertOrEmpty() {
    const ST_QUADRANTS q{{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}};
    if (HaveConvert()) return ConvertPamToDds(MakePam(8, 8, q), "-define dds:compression=dxt1 -define dds:mipmaps=0");
    return std::string();
  }

  CRenderTestEnv m_Env{64, 64};
  CManager<CTextureNode>* m_pCache = nullptr;
};

std::vector<int> Frames(CTexture& t, int steps) {
  std::vector<int> out{t.GetCurrentFrame()};
  for (int i = 0; i < steps; ++i) {
    t.FixedUpdate();
    out.push_back(t.GetCurrentFrame());
  }
  return out;
}

}  // namespace

TEST_F(TextureTest, NamesShareOneCountedEntry) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const int live = CTexture::GetLiveCount();
  auto a = std::make_unique<CTexture>("Grass", 0);
  auto b = std::make_unique<CTexture>("grass.dds", 0);
  EXPECT_EQ(CTexture::GetLiveCount(), live + 2);
  EXPECT_EQ(a->m_sName, "grass");
  ASSERT_EQ(a->GetNode(0), b->GetNode(0));
  CTextureNode* node = m_pCache->Find("grass.dds");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_nRefs, 2);
  EXPECT_NE(a->GetD3DTexture(), nullptr);
  EXPECT_EQ(a->GetD3DTexture(), b->GetD3DTexture());
  EXPECT_EQ(node->GetWidth(), 8u);

  a.reset();
  EXPECT_EQ(node->m_nRefs, 1);
  b.reset();
  EXPECT_EQ(m_pCache->Find("grass.dds"), nullptr);
  EXPECT_EQ(m_pCache->GetCount(), 0u);
  EXPECT_EQ(CTexture::GetLiveCount(), live);
}

TEST_F(TextureTest, FrameSetsAnimate) {
  CTexture fire("a_4_2_fire.tga", 0);
  ASSERT_EQ(fire.GetFrameCount(), 4u);
  EXPECT_FLOAT_EQ(fire.m_fStep, 16.666666f);
  EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 1u);
  EXPECT_EQ(m_pCache->GetCount(), 4u);
  EXPECT_NE(fire.GetNode(0)->GetD3DTexture(0), fire.GetNode(1)->GetD3DTexture(1));

  // Looping: 0 1 2 3 0 1, the frame changing at every step.
  EXPECT_EQ(Frames(fire, 5), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  EXPECT_TRUE(fire.IsChanged());
  EXPECT_EQ(fire.GetD3DTexture(), fire.GetNode(1)->GetD3DTexture(1));

  // Once forwards: stops on 3 and keeps reporting a change while it animates.
  EXPECT_EQ(fire.PlayFrames(0, 3), 1);
  EXPECT_TRUE(fire.IsChanged());  // moved from 1 back to 0
  EXPECT_EQ(Frames(fire, 5), (std::vector<int>{0, 1, 2, 3, 3, 3}));
  EXPECT_TRUE(fire.IsChanged());

  // Once backwards.
  EXPECT_EQ(fire.PlayFrames(3, 0), -1);
  EXPECT_FALSE(fire.IsChanged());  // already on 3
  EXPECT_EQ(Frames(fire, 4), (std::vector<int>{3, 2, 1, 0, 0}));

  // A range of one frame does not animate; ranges are kept inside the frames.
  fire.LoopFrames(2, 2);
  fire.FixedUpdate();
  EXPECT_FALSE(fire.IsChanged());
  EXPECT_EQ(fire.LoopFrames(-5, 99), 1);
  EXPECT_EQ(Frames(fire, 4), (std::vector<int>{0, 1, 2, 3, 0}));

  // The updator drives the handle in real time: two frame times, two steps.
  fire.LoopFrames(0, 3);
  TextureUpdator::Instance()->Update(2 * 16.666666f + 0.1f);
  EXPECT_EQ(fire.GetCurrentFrame(), 2);

  // A second handle of the set shares the entries.
  {
    CTexture again("A_4_2_FIRE.TGA", 0);
    EXPECT_EQ(fire.GetNode(3)->m_nRefs, 2);
    EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 2u);
  }
  EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 1u);
  EXPECT_EQ(fire.GetNode(3)->m_nRefs, 1);
}

TEST_F(TextureTest, SingleImagesDoNotAnimate) {
  CTexture plain("plain.tga", 0);
  EXPECT_EQ(plain.GetFrameCount(), 1u);
  EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 0u);
  plain.FixedUpdate();
  EXPECT_FALSE(plain.IsChanged());
  CTextureNode* node = plain.GetNode(0);
  EXPECT_EQ(node->GetWidth(), 8u);
  EXPECT_EQ(node->GetHeight(), 4u);
  EXPECT_EQ(node->m_nLevels, 1u);  // images other than DDS have no mip levels
  EXPECT_EQ(node->m_pTexture->GetLevelCount(), 1u);

  // Sides that are not powers of two: a texture of exactly that size, the image loaded into it.
  CTexture odd("odd.tga", 0);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(odd.GetD3DTexture()->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 3u);
  EXPECT_EQ(desc.Height, 5u);
  EXPECT_EQ(odd.GetNode(0)->GetWidth(), 3u);
}

TEST_F(TextureTest, UniqueTexturesAreNumberedAndUnshared) {
  const unsigned first = CTexture::GetUniqueCounter();
  CTexture a(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  CTexture b(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  EXPECT_EQ(a.m_sName, "uniqueTexture" + std::to_string(first));
  EXPECT_EQ(b.m_sName, "uniqueTexture" + std::to_string(first + 1));
  EXPECT_NE(a.GetD3DTexture(), nullptr);
  EXPECT_NE(a.GetNode(0), b.GetNode(0));
  EXPECT_EQ(m_pCache->GetCount(), 2u);
  a.FixedUpdate();
  EXPECT_FALSE(a.IsChanged());
}

TEST_F(TextureTest, DeviceResetReloadsFilesAndRecreatesTargetsEmpty) {
  CTexture plain("plain.tga", 0);
  CTexture fire("a_4_2_fire.tga", 0);
  CTexture target(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  CTexture managed(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  IDirect3DTexture9* managedTexture = managed.GetD3DTexture();

  // Paint the target red, so that an image kept over the reset would show.
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target.GetD3DTexture()->GetSurfaceLevel(0, &surface), D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  g_pD3DDevice->GetRenderTarget(0, &backBuffer);
  g_pD3DDevice->SetRenderTarget(0, surface);
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  g_pD3DDevice->SetRenderTarget(0, backBuffer);
  backBuffer->Release();
  surface->Release();

  // A texture still bound to a stage when the device is lost does not hold the reset up.
  g_pD3DDevice->SetTexture(0, plain.GetD3DBaseTexture());

  PlatformSimulateDeviceLoss(g_pD3DDevice);
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  m_pCache->OnLostDevice();
  EXPECT_EQ(plain.GetD3DTexture(), nullptr);
  EXPECT_EQ(target.GetD3DTexture(), nullptr);
  EXPECT_EQ(managed.GetD3DTexture(), managedTexture);  // managed textures stay
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  m_pCache->OnResetDevice();

  EXPECT_NE(plain.GetD3DTexture(), nullptr);
  for (unsigned i = 0; i < 4; ++i) EXPECT_NE(fire.GetNode(i)->GetD3DTexture(0), nullptr) << i;
  ASSERT_NE(target.GetD3DTexture(), nullptr);
  EXPECT_EQ(managed.GetD3DTexture(), managedTexture);

  // The target is back, empty.
  ASSERT_EQ(target.GetD3DTexture()->GetSurfaceLevel(0, &surface), D3D_OK);
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(g_pD3DDevice->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  ASSERT_EQ(g_pD3DDevice->GetRenderTargetData(surface, copy), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_NE(*static_cast<const std::uint32_t*>(locked.pBits), 0xFFFF0000u);
  copy->UnlockRect();
  copy->Release();
  surface->Release();
}

TEST_F(TextureTest, MissingFilesAndVideos) {
  std::string text;
  const std::vector<std::string> reported =
      RecordMissingFiles([&] { text = GameExceptionText([] { CTexture missing("nothere", 0); }); });
  EXPECT_EQ(reported, std::vector<std::string>{"nothere.dds"});
  EXPECT_EQ(text.rfind("Невозможно открыть файл - 'nothere.dds'", 0), 0u) << text;

  // A frame set with a missing frame gives back the frames it had taken.
  const int live = CTexture::GetLiveCount();
  RecordMissingFiles([] {
    try {
      CTexture partial("a_5_1_fire.tga", 0);  // fire004.tga does not exist
    } catch (const CGameException&) {
    }
  });
  EXPECT_EQ(m_pCache->GetCount(), 0u);
  EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 0u);
  EXPECT_EQ(CTexture::GetLiveCount(), live);

  // A missing video is reported, then its empty read fails to open with the name.
  std::string video;
  EXPECT_EQ(RecordMissingFiles([&] { video = GameExceptionText([] { CTexture clip("intro.bik", 0); }); }),
            std::vector<std::string>{"intro.bik"});
  EXPECT_NE(video.find("'intro.bik'"), std::string::npos) << video;
  EXPECT_EQ(m_pCache->GetCount(), 0u);
}

namespace {

// A video entry with a frame count and rate of the test's choosing (the video layer's
// entries report what their file's header says).
class FakeVideoNode : public CTextureNode {
 public:
  explicit FakeVideoNode(const std::string& name)
      : CTextureNode(name, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) {}
  bool GetVideoInfo(unsigned* frames, unsigned* framesPerSecond) override {
    *frames = 3;
    *framesPerSecond = s_nRate;
    return true;
  }
  static inline unsigned s_nRate = 25;
};

}  // namespace

TEST_F(TextureTest, VideoFrameTimesStayWithinWhatTheLoopCanStep) {
  CTextureManager::s_testSeamCreateVideoNode = [](const std::string& name) -> CTextureNode* {
    return new FakeVideoNode(name);
  };
  struct Case {
    unsigned rate;
    float frameMs;
  };
  // Whole milliseconds per frame; a rate above a thousand would give 0 ms.
  const Case cases[] = {{25, 40.0f}, {30, 33.0f}, {1000, 1.0f}, {1001, MIN_TEXTURE_FRAME_MS},
                        {5000, MIN_TEXTURE_FRAME_MS}, {0xFFFFFFFFu, MIN_TEXTURE_FRAME_MS}};
  for (const Case& c : cases) {
    FakeVideoNode::s_nRate = c.rate;
    CTexture clip("clip.bik", 0);
    EXPECT_EQ(clip.m_fStep, c.frameMs) << c.rate;
    EXPECT_EQ(clip.GetFrameCount(), 3u);
    TextureUpdator::Instance()->Update(100.0f);  // returns, having stepped the frames
    EXPECT_TRUE(clip.IsChanged()) << c.rate;
  }
  CTextureManager::s_testSeamCreateVideoNode = &CTextureManager::CreateAviNode;
  EXPECT_EQ(m_pCache->GetCount(), 0u);
}
