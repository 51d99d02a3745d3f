// Merging draws into batches, and sending GL only what changed: scenes drawn with batching on
// and off must give the same picture, pixel for pixel, with fewer GL draws when batched;
// whatever comes between two draws (uploads, clears, targets, reads, released textures) must
// see the first one drawn; a draw that repeats the state of the one before sends no GL state.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"
#include "platform/GLDevice.h"
#include "tests/platform/DeviceFixture.h"

namespace {

// The engine's 2D objects: the unit square scaled, turned and moved by the world matrix.
constexpr const char* kQuadEffect = R"(
technique Quad2D {
  pass P0 {
    ZEnable = False; ZWriteEnable = False; CullMode = None; Lighting = False; FogEnable = False;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    MinFilter[0] = Linear; MagFilter[0] = Linear; MipFilter[0] = None;
    AddressU[0] = Clamp; AddressV[0] = Clamp;
  }
}
)";

// A pixel shader with a colour parameter that changes between draws.
constexpr const char* kTintEffect = R"(
float4 vTint;
texture tImage;
sampler2D sImage = sampler_state { Texture = <tImage>; MinFilter = Point; MagFilter = Point; };
technique Tint {
  pass P0 {
    PixelShader = TintPS;
    ZEnable = False; CullMode = None; Lighting = False;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  }
}
pixel_shader TintPS {
  void main() { oColor = texture(sImage, vTexCoord0.xy) * vTint * vDiffuse; }
}
)";

constexpr DWORD kColouredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
struct ColouredVertex {
  float x, y, z;
  D3DCOLOR colour;
};

class DeviceBatchTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    gl_ = dynamic_cast<GLDevice*>(device_);
    ASSERT_NE(gl_, nullptr);
  }

  void TearDown() override {
    for (IDirect3DVertexBuffer9* b : buffers_) b->Release();
    for (IDirect3DTexture9* t : textures_) t->Release();
    for (ID3DXEffect* e : effects_) e->Release();
    buffers_.clear();
    textures_.clear();
    effects_.clear();
    DeviceTest::TearDown();
  }

  ID3DXEffect* Effect(const char* text) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(device_, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0, nullptr,
                               &effect, &errors),
              D3D_OK);
    if (errors != nullptr) errors->Release();
    if (effect != nullptr) {
      D3DXHANDLE technique = nullptr;
      effect->FindNextValidTechnique(nullptr, &technique);
      effect->SetTechnique(technique);
      effects_.push_back(effect);
    }
    return effect;
  }

  // A w x h texture whose texels run through colours, with a transparent border when asked.
  IDirect3DTexture9* Picture(UINT w, UINT h, std::uint32_t seed, bool softEdge) {
    std::vector<std::uint32_t> texels(w * h);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        const std::uint32_t alpha = softEdge && edge ? 0x60u : 0xFFu;
        texels[y * w + x] = (alpha << 24) | ((seed * 53 + x * 29) & 0xFF) << 16 | ((seed * 17 + y * 37) & 0xFF) << 8 |
                            ((seed * 91 + (x ^ y) * 11) & 0xFF);
      }
    IDirect3DTexture9* t = MakeTexture(w, h, texels);
    if (t != nullptr) textures_.push_back(t);
    return t;
  }

  // The unit square (XYZ | TEX1) in a managed vertex buffer of its own.
  IDirect3DVertexBuffer9* UnitQuad() {
    IDirect3DVertexBuffer9* b = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(4 * sizeof(TexturedVertex), 0, kTexturedFvf, D3DPOOL_MANAGED, &b, nullptr),
              D3D_OK);
    if (b == nullptr) return nullptr;
    void* data = nullptr;
    b->Lock(0, 0, &data, 0);
    const TexturedVertex quad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    std::memcpy(data, quad, sizeof quad);
    b->Unlock();
    buffers_.push_back(b);
    return b;
  }

  // Pixel-space projection of the target (top-left origin, y down), as the 2D camera sets.
  void Ortho(float width = kWidth, float height = kHeight) {
    D3DXMATRIX projection, identity;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, width, height, 0.0f, -1.0f, 1.0f);
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // An object's world matrix: the unit square sized, turned about its centre, its corner
  // half a pixel before (x, y).
  static D3DXMATRIX World(float x, float y, float w, float h, float degrees) {
    D3DXMATRIX scale, toCentre, turn, back, move;
    D3DXMatrixScaling(&scale, w, h, 1.0f);
    D3DXMatrixTranslation(&toCentre, -w * 0.5f, -h * 0.5f, 0.0f);
    D3DXMatrixRotationZ(&turn, degrees * 0.0174533f);
    D3DXMatrixTranslation(&back, w * 0.5f, h * 0.5f, 0.0f);
    D3DXMatrixTranslation(&move, x - 0.5f, y - 0.5f, 0.0f);
    return scale * toCentre * turn * back * move;
  }

  // Draws one object as the engine's render objects do: transform, stream, texture, then
  // the effect's saved-state Begin / pass / End around the draw.
  void DrawObject(ID3DXEffect* effect, IDirect3DVertexBuffer9* quad, IDirect3DTexture9* texture,
                  const D3DXMATRIX& world) {
    EXPECT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(device_->SetFVF(kTexturedFvf), D3D_OK);
    EXPECT_EQ(device_->SetStreamSource(0, quad, 0, sizeof(TexturedVertex)), D3D_OK);
    EXPECT_EQ(device_->SetTexture(0, texture), D3D_OK);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
  }

  struct Shot {
    std::vector<std::uint32_t> pixels;
    std::uint64_t glDraws = 0;
  };

  // Clears, runs `scene` inside a scene with batching on or off and reads the back buffer
  // (or what `read` returns instead).
  Shot Draw(bool batching, const std::function<void()>& scene,
               const std::function<std::vector<std::uint32_t>()>& read = nullptr) {
    PlatformSetDrawBatching(device_, batching);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    const std::uint64_t before = gl_->GLDrawsIssued();
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    scene();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    Shot p;
    p.glDraws = gl_->GLDrawsIssued() - before;
    p.pixels = read ? read() : ReadBack();
    return p;
  }

  // The first pixel where two pictures differ, as text; empty when they are the same.
  static std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                     int width) {
    if (a.size() != b.size()) return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d): 0x%08x batched, 0x%08x alone", static_cast<int>(i % width),
                      static_cast<int>(i / width), a[i], b[i]);
        return text;
      }
    return std::string();
  }

  static std::size_t CountNot(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    std::size_t n = 0;
    for (std::uint32_t p : pixels)
      if (p != colour) ++n;
    return n;
  }

  GLDevice* gl_ = nullptr;
  std::vector<IDirect3DVertexBuffer9*> buffers_;
  std::vector<IDirect3DTexture9*> textures_;
  std::vector<ID3DXEffect*> effects_;
};

TEST_F(DeviceBatchTest, ScenesBatchedAndDrawnAloneAreTheSamePixelForPixel) {
  ID3DXEffect* quadEffect = Effect(kQuadEffect);
  ID3DXEffect* tintEffect = Effect(kTintEffect);
  ASSERT_NE(quadEffect, nullptr);
  ASSERT_NE(tintEffect, nullptr);
  IDirect3DTexture9* soft = Picture(8, 8, 1, true);
  IDirect3DTexture9* other = Picture(5, 3, 2, false);
  std::vector<IDirect3DVertexBuffer9*> quads;
  for (int i = 0; i < 60; ++i) quads.push_back(UnitQuad());

  // Each scene is drawn batched and alone; batched, it must issue fewer GL draws.
  struct Scene {
    const char* name;
    std::function<void()> draw;
  };
  const Scene scenes[] = {
      {"2D objects through an effect: turned, scaled, overlapping, blended",
       [&] {
         Ortho();
         for (int i = 0; i < 60; ++i)
           DrawObject(quadEffect, quads[static_cast<std::size_t>(i)], soft,
                      World(static_cast<float>((i * 13) % 80), static_cast<float>((i * 7) % 50), 6.0f + i % 11,
                            5.0f + i % 7, static_cast<float>(i * 23 % 360)));
       }},
      {"pre-transformed quads with vertex colours from memory",
       [&] {
         Use2DState();
         device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
         device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
         device_->SetTexture(0, soft);
         for (int i = 0; i < 40; ++i) {
           const float x = static_cast<float>((i * 11) % 85), y = static_cast<float>((i * 5) % 55);
           DrawScreenQuad(x, y, x + 3.0f + i % 9, y + 2.0f + i % 6, 0x80000000u | (0x010305u * (i * 7 + 1)));
         }
         device_->SetTexture(0, nullptr);
       }},
      {"fans and strips, then lists, then line strips",
       [&] {
         Ortho();
         device_->SetRenderState(D3DRS_LIGHTING, FALSE);
         device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         device_->SetFVF(kColouredFvf);
         auto at = [&](int i) {
           D3DXMATRIX world;
           D3DXMatrixTranslation(&world, 8.0f * i, 4.0f * (i % 5), 0.0f);
           device_->SetTransform(D3DTS_WORLD, &world);
           return static_cast<D3DCOLOR>(0xFF000000u | (0x112233u * static_cast<unsigned>(i + 1)));
         };
         for (int i = 0; i < 12; ++i) {
           const D3DCOLOR c = at(i);
           const ColouredVertex fan[5] = {{4, 4, 0, c}, {0, 0, 0, c ^ 0xFF}, {8, 0, 0, c}, {8, 8, 0, c ^ 0xFF00}, {0, 8, 0, c}};
           const ColouredVertex strip[6] = {{0, 42, 0, c}, {5, 41, 0, c}, {1, 48, 0, c ^ 0xFF},
                                            {6, 47, 0, c}, {0, 55, 0, c}, {7, 56, 0, c ^ 0xFF00}};
           EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 3, fan, sizeof(ColouredVertex)), D3D_OK);
           EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip, sizeof(ColouredVertex)), D3D_OK);
         }
         for (int i = 0; i < 12; ++i) {
           const D3DCOLOR c = at(i);
           const ColouredVertex list[6] = {{0, 20, 0, c}, {7, 21, 0, c}, {3, 30, 0, c ^ 0xFF0000},
                                           {1, 32, 0, c},  {6, 33, 0, c}, {2, 40, 0, c ^ 0xFF}};
           EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(ColouredVertex)), D3D_OK);
         }
         for (int i = 0; i < 12; ++i) {
           const D3DCOLOR c = at(i);
           const ColouredVertex line[4] = {{0, 58, 0, c}, {7, 60, 0, c}, {1, 63, 0, c}, {6, 59, 0, c}};
           EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 3, line, sizeof(ColouredVertex)), D3D_OK);
         }
       }},
      {"textures, blending and scissor changing every few draws",
       [&] {
         Ortho();
         device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
         for (int i = 0; i < 30; ++i) {
           const int k = i / 3;
           const RECT scissor{k % 3 * 10, 0, 96 - k % 4 * 7, 64 - k % 2 * 20};
           device_->SetScissorRect(&scissor);
           DrawObject(quadEffect, quads[static_cast<std::size_t>(i)], i / 4 % 2 == 0 ? soft : other,
                      World(static_cast<float>(i * 3), static_cast<float>(i * 2 % 40), 20.0f, 14.0f, 0.0f));
           device_->SetRenderState(D3DRS_BLENDOP, i / 5 % 2 == 0 ? D3DBLENDOP_ADD : D3DBLENDOP_MAX);
         }
       }},
      {"an effect's pixel shader whose colour changes between draws",
       [&] {
         tintEffect->SetTexture("tImage", other);
         UINT passes = 0;
         tintEffect->Begin(&passes, 0);
         tintEffect->BeginPass(0);
         device_->SetFVF(kScreenFvf);
         for (int i = 0; i < 24; ++i) {
           const D3DXVECTOR4 tint(0.25f * (i % 4), 0.2f * (i % 5), 1.0f - 0.1f * (i % 7), 0.5f + 0.05f * (i % 9));
           tintEffect->SetVector("vTint", &tint);
           tintEffect->CommitChanges();
           // Two draws per colour: those two may merge, the next colour may not join them.
           for (int k = 0; k < 2; ++k) {
             const float x = static_cast<float>((i * 9 + k * 4) % 88), y = static_cast<float>((i * 5) % 56);
             const ScreenVertex v[4] = {{x - 0.5f, y - 0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
                                        {x + 7.5f, y - 0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1, 0},
                                        {x - 0.5f, y + 7.5f, 0.5f, 1.0f, 0xFF80FFFF, 0, 1},
                                        {x + 7.5f, y + 7.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1, 1}};
             EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
           }
         }
         tintEffect->EndPass();
         tintEffect->End();
       }},
  };
  for (const Scene& scene : scenes) {
    // Both runs start from the default state.
    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK) << scene.name;
    const Shot batched = Draw(true, scene.draw);
    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK) << scene.name;
    const Shot alone = Draw(false, scene.draw);
    EXPECT_EQ(FirstDifference(batched.pixels, alone.pixels, kWidth), "") << scene.name;
    EXPECT_GT(CountNot(alone.pixels, 0xFF203040u), 200u) << scene.name << ": the scene draws too little to tell";
    EXPECT_LT(batched.glDraws, alone.glDraws) << scene.name;
  }
}

TEST_F(DeviceBatchTest, ObjectsBatchIntoATargetWithoutDepthAsIntoTheBackBuffer) {
  ID3DXEffect* quadEffect = Effect(kQuadEffect);
  ASSERT_NE(quadEffect, nullptr);
  IDirect3DTexture9* soft = Picture(8, 8, 3, true);
  std::vector<IDirect3DVertexBuffer9*> quads;
  for (int i = 0; i < 40; ++i) quads.push_back(UnitQuad());
  Target target = MakeTarget(64, 48);
  ASSERT_NE(target.surface, nullptr);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  const auto backToTheBackBuffer = [&] {
    UseBackBuffer();
    device_->SetDepthStencilSurface(depth);
  };
  const auto scene = [&] {
    ASSERT_EQ(device_->SetRenderTarget(0, target.surface), D3D_OK);
    ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
    Ortho(64, 48);
    for (int i = 0; i < 40; ++i)
      DrawObject(quadEffect, quads[static_cast<std::size_t>(i)], soft,
                 World(static_cast<float>(i * 7 % 56), static_cast<float>(i * 5 % 40), 9.0f, 7.0f,
                       i % 3 == 0 ? 0.0f : static_cast<float>(i * 31)));
  };
  const Shot batched = Draw(true, scene, [&] { return ReadTarget(target); });
  backToTheBackBuffer();
  const Shot alone = Draw(false, scene, [&] { return ReadTarget(target); });
  backToTheBackBuffer();
  depth->Release();
  EXPECT_EQ(FirstDifference(batched.pixels, alone.pixels, 64), "");
  EXPECT_GT(CountNot(alone.pixels, 0x00102030u), 500u);
  EXPECT_LT(batched.glDraws, alone.glDraws);
  ReleaseTarget(target);
}

// A line list in a vertex buffer of its own (made with `usage`), `lines` lines across the
// target in pixel space, coloured by line.
IDirect3DVertexBuffer9* LineBuffer(IDirect3DDevice9* device, int lines, DWORD usage, D3DPOOL pool) {
  IDirect3DVertexBuffer9* b = nullptr;
  const UINT bytes = static_cast<UINT>(2 * lines) * sizeof(ColouredVertex);
  EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, kColouredFvf, pool, &b, nullptr), D3D_OK);
  if (b == nullptr) return nullptr;
  void* data = nullptr;
  EXPECT_EQ(b->Lock(0, 0, &data, usage & D3DUSAGE_DYNAMIC ? D3DLOCK_DISCARD : 0), D3D_OK);
  auto* v = static_cast<ColouredVertex*>(data);
  for (int i = 0; i < lines; ++i) {
    const float y = static_cast<float>(i % 60) + 0.5f, x = static_cast<float>(i * 7 % 50);
    const D3DCOLOR c = 0xFF000000u | (0x3355AAu * static_cast<unsigned>(i + 1) & 0xFFFFFFu);
    v[2 * i] = ColouredVertex{x, y, 0, c};
    v[2 * i + 1] = ColouredVertex{x + 30.0f + static_cast<float>(i % 11), y + static_cast<float>(i % 5), 0, c ^ 0xFF};
  }
  b->Unlock();
  return b;
}

// A field's outline or a ground's lines: a large draw from a buffer written once is drawn from
// the buffer's own GL store every frame, not copied into a batch (with a matrix per vertex);
// small draws from such buffers and large ones from dynamic buffers still merge, and the
// picture is the one the draws make alone.
TEST_F(DeviceBatchTest, ALargeDrawFromAStaticBufferIsDrawnFromItsStoreSmallOnesStillMerge) {
  IDirect3DVertexBuffer9* large = LineBuffer(device_, 600, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  IDirect3DVertexBuffer9* fixed = LineBuffer(device_, 600, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  IDirect3DVertexBuffer9* small = LineBuffer(device_, 3, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  IDirect3DVertexBuffer9* dynamic =
      LineBuffer(device_, 600, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  for (IDirect3DVertexBuffer9* b : {large, fixed, small, dynamic}) {
    ASSERT_NE(b, nullptr);
    buffers_.push_back(b);
  }
  struct Drawn {
    IDirect3DVertexBuffer9* buffer;
    UINT lines;
    int draws;
    bool merge;
  };
  const Drawn drawn[] = {{large, 600, 3, false}, {small, 3, 10, true}, {fixed, 600, 2, false}, {dynamic, 600, 3, true}};
  int merging = 0;
  for (const Drawn& d : drawn) merging += d.merge ? d.draws : 0;
  const auto scene = [&] {
    Ortho();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetFVF(kColouredFvf);
    int n = 0;
    for (const Drawn& d : drawn) {
      device_->SetStreamSource(0, d.buffer, 0, sizeof(ColouredVertex));
      for (int i = 0; i < d.draws; ++i, ++n) {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, static_cast<float>(n * 5 % 40), static_cast<float>(n % 3), 0.0f);
        device_->SetTransform(D3DTS_WORLD, &world);
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_LINELIST, 0, d.lines), D3D_OK);
      }
    }
  };
  // (Buffers of the default pool stay: no Reset between the runs, the scene sets its state.)
  const std::uint64_t mergedBefore = gl_->DrawsBatched();
  const Shot batched = Draw(true, scene);
  EXPECT_EQ(gl_->DrawsBatched() - mergedBefore, static_cast<std::uint64_t>(merging))
      << "a large draw from a static buffer went into a batch, or a small or dynamic one did not";
  const Shot alone = Draw(false, scene);
  EXPECT_EQ(FirstDifference(batched.pixels, alone.pixels, kWidth), "");
  EXPECT_GT(CountNot(alone.pixels, 0xFF203040u), 1000u);
  EXPECT_LT(batched.glDraws, alone.glDraws);
}

TEST_F(DeviceBatchTest, WhatComesBetweenTwoDrawsSeesTheFirstDrawn) {
  // Two quads: A on the left (from x = 4), B on the right (from x = 60), 24 x 24 pixels.
  Target target = MakeTarget(32, 32);
  ASSERT_NE(target.surface, nullptr);
  std::vector<std::uint32_t> targetPixels;
  std::vector<std::uint32_t> midScene;
  IDirect3DTexture9* red = MakeTexture(1, 1, {0xFFFF0000});
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &buffer, nullptr),
            D3D_OK);
  auto quadAt = [](float x0, D3DCOLOR c, ScreenVertex out[4]) {
    const ScreenVertex v[4] = {{x0 - 0.5f, 3.5f, 0.5f, 1.0f, c, 0, 0},
                               {x0 + 23.5f, 3.5f, 0.5f, 1.0f, c, 1, 0},
                               {x0 - 0.5f, 27.5f, 0.5f, 1.0f, c, 0, 1},
                               {x0 + 23.5f, 27.5f, 0.5f, 1.0f, c, 1, 1}};
    std::memcpy(out, v, sizeof v);
  };
  auto fillBuffer = [&](float x0, D3DCOLOR c) {
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    quadAt(x0, c, static_cast<ScreenVertex*>(data));
    buffer->Unlock();
  };
  auto drawFromBuffer = [&] {
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  };
  auto setTexel = [&](IDirect3DTexture9* t, std::uint32_t colour) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = colour;
    t->UnlockRect(0);
  };

  struct Case {
    const char* name;
    std::function<void()> draw;
    std::uint32_t left, right;  // expected at (16, 15) and (72, 15)
  };
  const Case cases[] = {
      {"the texture is rewritten", [&] {
         setTexel(red, 0xFFFF0000);
         device_->SetTexture(0, red);
         DrawScreenQuad(4, 4, 28, 28);
         setTexel(red, 0xFF00FF00);
         DrawScreenQuad(60, 4, 84, 28);
       }, 0xFFFF0000, 0xFF00FF00},
      {"the vertex buffer is rewritten", [&] {
         device_->SetTexture(0, nullptr);
         fillBuffer(4, 0xFFFF0000);
         drawFromBuffer();
         fillBuffer(60, 0xFF0000FF);
         drawFromBuffer();
       }, 0xFFFF0000, 0xFF0000FF},
      {"the memory of a draw from memory is reused", [&] {
         device_->SetTexture(0, nullptr);
         device_->SetFVF(kScreenFvf);
         ScreenVertex v[4];
         quadAt(4, 0xFF00FF00, v);
         EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
         quadAt(60, 0xFFFFFF00, v);
         EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
       }, 0xFF00FF00, 0xFFFFFF00},
      {"a clear comes between", [&] {
         device_->SetTexture(0, nullptr);
         DrawScreenQuad(0, 0, 96, 64, 0xFFFF0000);
         const D3DRECT left{0, 0, 48, 64};
         device_->Clear(1, &left, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
         DrawScreenQuad(70, 10, 80, 20, 0xFF00FF00);
       }, 0xFF0000FF, 0xFF00FF00},
      {"the render target changes between", [&] {
         device_->SetTexture(0, nullptr);
         DrawScreenQuad(4, 4, 28, 28, 0xFFFF0000);
         ASSERT_EQ(device_->SetRenderTarget(0, target.surface), D3D_OK);
         device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
         DrawScreenQuad(0, 0, 16, 32, 0xFF00FF00);
         UseBackBuffer();
         DrawScreenQuad(60, 4, 84, 28, 0xFF0000FF);
         targetPixels = ReadTarget(target);
       }, 0xFFFF0000, 0xFF0000FF},
      {"the back buffer is read in the middle of the scene", [&] {
         device_->SetTexture(0, nullptr);
         DrawScreenQuad(4, 4, 28, 28, 0xFFFF00FF);
         midScene = ReadBack();
         DrawScreenQuad(60, 4, 84, 28, 0xFF00FFFF);
       }, 0xFFFF00FF, 0xFF00FFFF},
      {"the texture is released and another made", [&] {
         IDirect3DTexture9* first = MakeTexture(1, 1, {0xFFFF8000});
         device_->SetTexture(0, first);
         DrawScreenQuad(4, 4, 28, 28);
         device_->SetTexture(0, nullptr);
         first->Release();  // its last reference: the texture goes
         IDirect3DTexture9* second = MakeTexture(1, 1, {0xFF0080FF});
         device_->SetTexture(0, second);
         DrawScreenQuad(60, 4, 84, 28);
         device_->SetTexture(0, nullptr);
         second->Release();
       }, 0xFFFF8000, 0xFF0080FF},
      {"the viewport changes between", [&] {
         device_->SetTexture(0, nullptr);
         DrawScreenQuad(4, 4, 28, 28, 0xFF808000);
         const D3DVIEWPORT9 right{48, 0, 48, 64, 0.0f, 1.0f};
         device_->SetViewport(&right);
         DrawScreenQuad(60, 4, 84, 28, 0xFF008080);  // pre-transformed: target pixels
         const D3DVIEWPORT9 all{0, 0, kWidth, kHeight, 0.0f, 1.0f};
         device_->SetViewport(&all);
       }, 0xFF808000, 0xFF008080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = [&] {
      Use2DState();
      c.draw();
    };
    const Shot batched = Draw(true, scene);
    const std::vector<std::uint32_t> batchedTarget = targetPixels, batchedMid = midScene;
    const Shot alone = Draw(false, scene);
    EXPECT_EQ(FirstDifference(batched.pixels, alone.pixels, kWidth), "");
    EXPECT_THAT(Pixel(batched.pixels, 16, 15), NearColour(c.left));
    EXPECT_THAT(Pixel(batched.pixels, 72, 15), NearColour(c.right));
    EXPECT_EQ(batchedTarget, targetPixels);
    EXPECT_EQ(batchedMid, midScene);
    if (!midScene.empty()) {
      EXPECT_THAT(Pixel(batchedMid, 16, 15), NearColour(0xFFFF00FF)) << "drawn before the read";
      EXPECT_THAT(Pixel(batchedMid, 72, 15), NearColour(0xFF203040)) << "drawn after the read";
    }
    if (!targetPixels.empty()) {
      EXPECT_THAT(targetPixels.at(5 * 32 + 8), NearColour(0xFF00FF00));
      EXPECT_THAT(targetPixels.at(5 * 32 + 24), NearColour(0xFF000000));
    }
    targetPixels.clear();
    midScene.clear();
  }
  red->Release();
  buffer->Release();
  ReleaseTarget(target);
}

TEST_F(DeviceBatchTest, CompatibleDrawsBecomeOneGLDraw) {
  ID3DXEffect* quadEffect = Effect(kQuadEffect);
  ASSERT_NE(quadEffect, nullptr);
  IDirect3DTexture9* soft = Picture(8, 8, 4, true);
  IDirect3DVertexBuffer9* quad = UnitQuad();
  const Shot batched = Draw(true, [&] {
    Ortho();
    for (int i = 0; i < 500; ++i)
      DrawObject(quadEffect, quad, soft, World(static_cast<float>(i % 90), static_cast<float>(i / 90 * 10), 5, 4, 0));
  });
  EXPECT_EQ(batched.glDraws, 1u);
  EXPECT_GE(gl_->DrawsBatched(), 500u);
}

TEST_F(DeviceBatchTest, ARepeatedDrawSendsNoGLStateAndOneChangeSendsOnlyItself) {
  PlatformSetDrawBatching(device_, false);
  IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetTexture(0, texture);
  DrawScreenQuad(0, 0, 8, 8);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::uint64_t calls;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"the same values set again",
       [&] {
         Use2DState();
         device_->SetTexture(0, texture);
         device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
       },
       0},
      {"the border colour", [&] { device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF00FF00); }, 1},
      {"the magnification filter", [&] { device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR); }, 1},
      {"the destination blend factor", [&] { device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE); }, 1},
      {"blending off", [&] { device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); }, 1},
      {"a state GL does not see", [&] { device_->SetRenderState(D3DRS_LASTPIXEL, FALSE); }, 0},
      {"the viewport's size", [&] {
         const D3DVIEWPORT9 v{0, 0, 48, 32, 0.0f, 1.0f};
         device_->SetViewport(&v);
       }, 1},
  };
  for (const Case& c : cases) {
    c.change();
    const std::uint64_t before = gl_->GLStateCallsSent();
    DrawScreenQuad(0, 0, 8, 8);
    EXPECT_EQ(gl_->GLStateCallsSent() - before, c.calls) << c.name;
    // The same draw once more sends nothing.
    const std::uint64_t again = gl_->GLStateCallsSent();
    DrawScreenQuad(0, 0, 8, 8);
    EXPECT_EQ(gl_->GLStateCallsSent() - again, 0u) << c.name << ", drawn again";
  }
  device_->EndScene();
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceBatchTest, AnEffectsSavedStateComingBackSendsNoGLState) {
  // The engine's objects each run Begin / pass / End: the pass sets its states, End puts
  // the device's back. The next object sets the same again: GL already holds them.
  ID3DXEffect* quadEffect = Effect(kQuadEffect);
  ASSERT_NE(quadEffect, nullptr);
  IDirect3DTexture9* soft = Picture(8, 8, 5, true);
  IDirect3DVertexBuffer9* quad = UnitQuad();
  for (bool batching : {false, true}) {
    PlatformSetDrawBatching(device_, batching);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Ortho();
    DrawObject(quadEffect, quad, soft, World(1, 1, 5, 5, 0));
    const std::uint64_t before = gl_->GLStateCallsSent();
    for (int i = 0; i < 50; ++i)
      DrawObject(quadEffect, quad, soft, World(static_cast<float>(i), static_cast<float>(i % 7), 5, 5, 0));
    EXPECT_EQ(gl_->GLStateCallsSent() - before, 0u) << (batching ? "batched" : "alone");
    device_->EndScene();
  }
}

TEST(DeviceStartTest, ACreatedDeviceIsTheOnlyGLContextAndAnswersTheAdapter) {
  ASSERT_TRUE(PlatformInit());
  WNDCLASSEX wc{0, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); }, 0, 0,
                "CorvanexStartTest"};
  ASSERT_TRUE(RegisterClassEx(&wc));
  HWND hwnd = CreateWindowEx(0, "CorvanexStartTest", "start", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
  ASSERT_NE(hwnd, nullptr);
  const int contexts = GLContextsMade();
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(GLContextsMade(), contexts) << "the adapter opens no context of its own";
  D3DPRESENT_PARAMETERS parameters = WindowedTestParameters(hwnd);
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, 0, &parameters, &device), D3D_OK);
  EXPECT_EQ(GLContextsMade(), contexts + 1);
  // The questions that need GL are answered from the device's context.
  D3DCAPS9 caps{};
  EXPECT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
            D3D_OK);
  EXPECT_EQ(GLContextsMade(), contexts + 1);
  device->Release();
  d3d->Release();

  // Without a device, the first question that needs GL opens one short-lived context.
  IDirect3D9* alone = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(alone->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_DXT1),
            D3D_OK);
  EXPECT_EQ(GLContextsMade(), contexts + 2);
  alone->Release();
  DestroyWindow(hwnd);
  UnregisterClass("CorvanexStartTest");
  ClearMessageQueue();
  PlatformShutdown();
}

}  // namespace
