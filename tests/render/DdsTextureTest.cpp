// The DDS reader on the offscreen device, with files written by ImageMagick: DXT1, DXT5 and
// uncompressed (24- and 32-bit) pictures with full mip chains decode to the source within
// the codec's tolerance at every level, the texture-quality setting drops the largest
// levels, and files that do not fit their header are clear errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "render/EffectManager.h"
#include "render/RenderObject2DRes.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/render/DdsFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

// Point sampling from the nearest mip level, blended over the target by the texel's alpha.
constexpr const char* kShowEffect = R"(
technique T0 {
  pass P0 {
    ZEnable = False; CullMode = None; Lighting = False;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    MinFilter[0] = Point; MagFilter[0] = Point; MipFilter[0] = Point;
    AddressU[0] = Clamp; AddressV[0] = Clamp;
  }
}
)";

const ST_QUADRANTS kOpaque{{0xFFC83C1Eu, 0xFF28B45Au, 0xFF1E46D2u, 0xFFE6DC78u}};
const ST_QUADRANTS kTranslucent{{0xFFC83C1Eu, 0xC828B45Au, 0x801E46D2u, 0x40E6DC78u}};

struct ST_CASE {
  const char* file;
  const char* options;
  const ST_QUADRANTS* picture;
  D3DFORMAT format;
  int tolerance;
};

const ST_CASE kCases[] = {
    {"dxt1.dds", "-define dds:compression=dxt1", &kOpaque, D3DFMT_DXT1, 10},
    {"dxt5.dds", "-define dds:compression=dxt5", &kTranslucent, D3DFMT_DXT5, 10},
    {"rgb24.dds", "-alpha off -define dds:compression=none", &kOpaque, D3DFMT_X8R8G8B8, 1},
    {"argb32.dds", "-define dds:compression=none", &kTranslucent, D3DFMT_A8R8G8B8, 1},
};

// Files of 4 x 4 pixels of one 16- or 8-bit value, written here: formats the tool does not
// write. The colour each must show over black.
struct ST_SMALL_CASE {
  const char* file;
  PixelFormat format;
  unsigned bytes;  // per pixel
  std::uint32_t value;
  std::uint32_t shows;
};

const ST_SMALL_CASE kSmallCases[] = {
    {"r5g6b5.dds", Rgb(16, 0x07E0, 0), 2, 0xF800, 0xFFFF0000u},
    {"x1r5g5b5.dds", Rgb(16, 0x03E0, 0), 2, 0x7C00, 0xFFFF0000u},
    {"a1r5g5b5.dds", Rgb(16, 0x03E0, 0x8000), 2, 0x03E0, 0xFF000000u},  // alpha bit clear: not drawn
    {"a4r4g4b4.dds", Rgb(16, 0x00F0, 0xF000), 2, 0x0F00, 0xFF000000u},  // alpha nibble 0: not drawn
    {"x4r4g4b4.dds", Rgb(16, 0x00F0, 0), 2, 0x0F00, 0xFFFF0000u},       // no alpha: opaque red
    {"r3g3b2.dds", Rgb(8, 0x1C, 0), 1, 0xE0, 0xFFFF0000u},
    // Signed pairs, u in the low byte: u = 64/127 shows as half red, v = -1 as no green,
    // blue and alpha read as 1.
    {"v8u8.dds", Rgb(16, 0xFF00, 0), 2, 0x8140, 0xFF8000FFu},
};

std::string SmallFile(const ST_SMALL_CASE& c) {
  const std::vector<unsigned char> header = Header(4, 4, 1, c.format);
  std::string bytes(header.begin(), header.end());
  for (int i = 0; i < 16; ++i)
    for (unsigned b = 0; b < c.bytes; ++b) bytes += static_cast<char>((c.value >> (8 * b)) & 0xFF);
  return bytes;
}

// A texture drawn in pixels, one texel per pixel at its size (or minified to a smaller one).
class CShow : public CRenderObject2DRes {
 public:
  void Render() override {
    struct V {
      float x, y, z, u, v;
    };
    static constexpr V quad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    UpdateTransform();
    SetWorldTransform();
    g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    m_pEffect->BeginPass(0);
    g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V));
    m_pEffect->EndPass();
    m_pEffect->End();
  }
};

// The colour a texel of colour c leaves on black after blending by its alpha.
std::uint32_t OnBlack(std::uint32_t c) {
  const std::uint32_t a = c >> 24;
  std::uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) out |= (((c >> shift) & 0xFF) * a / 255) << shift;
  return out;
}

class DdsTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    REQUIRE_DEVICE(m_Env);
    for (const ST_CASE& c : kCases) {
      const std::string dds = ConvertPamToDds(MakePam(64, 64, *c.picture), std::string(c.options) +
                                                                              " -define dds:mipmaps=6");
      ASSERT_FALSE(dds.empty()) << c.file;
      m_Env.Add(c.file, dds);
      if (c.format == D3DFMT_DXT1) m_Env.Add("short.dds", dds.substr(0, dds.size() - 1));
    }
    m_Env.Add("show.fx", kShowEffect);
    m_Env.Mount();
    m_pShow = std::make_unique<CShow>();
    m_pShow->LoadEffect("show", false);
  }
  void TearDown() override { m_pShow.reset(); }

  // Draws the texture at size x size pixels at the top-left corner over black and checks
  // each quadrant's centre against the picture.
  void ExpectQuadrants(CTexture* texture, unsigned size, const ST_CASE& c) {
    m_pShow->SetTexture(texture);
    m_pShow->SetSize(static_cast<float>(size), static_cast<float>(size));
    g_pD3DDevice->BeginScene();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    m_pShow->Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS shot = m_Env.ReadBack();
    for (unsigned y : {size / 4, size * 3 / 4}) {
      for (unsigned x : {size / 4, size * 3 / 4}) {
        const std::uint32_t expected = OnBlack(c.picture->At(x, y, size, size));
        EXPECT_TRUE(RgbNear(shot.At(x, y), expected, c.tolerance))
            << c.file << " at " << size << " px, (" << x << ", " << y << "): " << std::hex << shot.At(x, y)
            << " expected " << expected;
      }
    }
    EXPECT_TRUE(RgbNear(shot.At(size + 1, size + 1), 0xFF000000u, 0));
  }

  void SetQuality(unsigned quality) {
    CSingleton<CConfig>::Instance()->m_nTexQuality = quality;
    CTextureNode::ForgetTextureQuality();
  }

  CRenderTestEnv m_Env{128, 128};
  // Held by pointer: render objects may throw from their destructors, fixtures may not.
  std::unique_ptr<CShow> m_pShow;
};

}  // namespace

TEST_F(DdsTextureTest, EveryLevelDecodesToThePicture) {
  for (const ST_CASE& c : kCases) {
    CTexture full(c.file, 1);  // keep full size
    CTextureNode* node = full.GetNode(0);
    ASSERT_NE(node->m_pTexture, nullptr) << c.file;
    EXPECT_EQ(node->m_Format, c.format) << c.file;
    EXPECT_EQ(node->m_nLevels, 7u) << c.file;
    EXPECT_EQ(node->m_pTexture->GetLevelCount(), 7u) << c.file;
    // Levels 0 (64), 2 (16) and 3 (8): minifying with point mip filtering reads exactly one level.
    for (unsigned size : {64u, 16u, 8u}) ExpectQuadrants(&full, size, c);
  }
}

TEST_F(DdsTextureTest, TextureQualityDropsTheLargestLevels) {
  for (unsigned quality : {1u, 2u}) {
    SetQuality(quality);
    for (const ST_CASE& c : kCases) {
      CTexture dropped(c.file, 0);
      CTextureNode* node = dropped.GetNode(0);
      D3DSURFACE_DESC top{};
      ASSERT_EQ(node->m_pTexture->GetLevelDesc(0, &top), D3D_OK);
      EXPECT_EQ(top.Width, 64u >> quality) << c.file;
      EXPECT_EQ(top.Height, 64u >> quality) << c.file;
      EXPECT_EQ(node->m_pTexture->GetLevelCount(), 7u - quality) << c.file;
      // The entry reports the picture's full size whatever was dropped.
      EXPECT_EQ(node->GetWidth(), 64u);
      EXPECT_EQ(node->GetHeight(), 64u);
      ExpectQuadrants(&dropped, 64u >> quality, c);
    }
  }
  // The setting is read once: a later change waits for a restart.
  SetQuality(3);
  { CTexture first(kCases[0].file, 0); }
  CSingleton<CConfig>::Instance()->m_nTexQuality = 0;
  CTexture second(kCases[0].file, 0);
  EXPECT_EQ(second.GetNode(0)->m_pTexture->GetLevelCount(), 4u);
}

TEST_F(DdsTextureTest, AFileShorterThanItsLevelsIsAClearError) {
  const std::string text = GameExceptionText([] { CTexture broken("short.dds", 1); });
  EXPECT_NE(text.find("Bad DDS file 'short.dds'"), std::string::npos) << text;
  EXPECT_EQ(CSingleton<CManager<CTextureNode>>::Instance()->GetCount(), 0u);
}

TEST(DdsFormatsTest, SixteenAndEightBitFilesShowTheirColours) {
  CRenderTestEnv env(16, 16);
  REQUIRE_DEVICE(env);
  for (const ST_SMALL_CASE& c : kSmallCases) env.Add(c.file, SmallFile(c));
  env.Add("show.fx", kShowEffect);
  env.Mount();
  auto show = std::make_unique<CShow>();
  show->LoadEffect("show", false);
  show->SetSize(4, 4);
  for (const ST_SMALL_CASE& c : kSmallCases) {
    std::unique_ptr<CTexture> texture;
    const std::string error = [&]() -> std::string {
      try {
        texture = std::make_unique<CTexture>(c.file, 1);
      } catch (const CGameException& e) {
        return e;
      }
      return std::string();
    }();
    ASSERT_TRUE(error.empty()) << c.file << ": " << error;
    show->SetTexture(texture.get());
    g_pD3DDevice->BeginScene();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    show->Render();
    g_pD3DDevice->EndScene();
    const std::uint32_t pixel = env.ReadBack().At(1, 1);
    EXPECT_TRUE(RgbNear(pixel, c.shows, 8)) << c.file << ": " << std::hex << pixel;
  }
  show.reset();
}
