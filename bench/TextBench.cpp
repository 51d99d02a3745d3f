// Text against plain 2D quads, offscreen at 800 x 600: a frame of 10,000 glyphs laid out in
// 40 strings of 250 and drawn by one text manager, against a frame of 10,000 textured 2D
// objects on the same places, each with its own quad, drawn one by one. Both check their
// work: every device call's result counts (a failed one fails the run), every frame ends with
// a read of a pixel of the first row's first glyph, which must be lit (a frame that drew
// nothing fails), the last frame must equal the first, and the glyph boxes must be lit and the
// gaps between rows dark. A third benchmark word-wraps a
// 10 KB paragraph and checks that no wrapped line is too wide or could have taken the next
// word.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "core/FileSystem.h"
#include "core/GamePath.h"
#include "core/GlobalTimer.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/RenderObject2D.h"
#include "render/RenderString.h"
#include "render/TextLayout.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/TextureUpdator.h"
#include "tests/render/FontFixture.h"
#include "tests/support/PresentParameters.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr int STRINGS = 40, GLYPHS_PER_STRING = 250;
constexpr float GLYPH = 3.2f;      // glyph size: 250 glyphs of advance 1 fill 800 units
constexpr float ROW_PITCH = 15.0f;  // rows of glyphs 3.2 high, 15 apart
constexpr std::uint32_t CLEAR = 0xFF000000u;

// White glyph blocks: every glyph samples the opaque quarter of the font texture.
const char* kQuadEffect = R"(
technique Quad2D { pass P0 {
  ZEnable = False; ZWriteEnable = False; CullMode = None; Lighting = False;
  AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  ColorOp[0] = SelectArg1; ColorArg1[0] = Texture; AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
  ColorOp[1] = Disable; MinFilter[0] = Point; MagFilter[0] = Point; MipFilter[0] = None;
} })";

std::string WhiteTga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = tga[14] = 4;
  tga[16] = 32;
  tga[17] = 0x28;
  tga.append(64, '\xFF');
  return tga;
}

struct ST_VERTEX {
  float x, y, z, u, v;
};

// Counts failed device calls of a frame.
int g_nFailures = 0;
void CheckCall(HRESULT hr) {
  if (FAILED(hr)) ++g_nFailures;
}

// A 2D object with its own unit quad, sampling the font texture's opaque quarter.
class CGlyphQuad : public CRenderObject2D {
 public:
  CGlyphQuad() {
    void* data = nullptr;
    if (FAILED(g_pD3DDevice->CreateVertexBuffer(4 * sizeof(ST_VERTEX), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                                D3DPOOL_MANAGED, &m_pBuffer, nullptr)) ||
        FAILED(m_pBuffer->Lock(0, 0, &data, 0)))
      throw std::runtime_error("no vertex buffer");
    const ST_VERTEX quad[4] = {{0, 0, 0, 0.1f, 0.1f}, {1, 0, 0, 0.4f, 0.1f}, {0, 1, 0, 0.1f, 0.4f}, {1, 1, 0, 0.4f, 0.4f}};
    std::memcpy(data, quad, sizeof quad);
    m_pBuffer->Unlock();
  }
  ~CGlyphQuad() noexcept(false) override { m_pBuffer->Release(); }
  void Render() override {
    SetWorldTransform();
    CheckCall(g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1));
    CheckCall(g_pD3DDevice->SetStreamSource(0, m_pBuffer, 0, sizeof(ST_VERTEX)));
    CheckCall(g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture()));
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    if (passes == 0) ++g_nFailures;
    for (UINT p = 0; p < passes; ++p) {
      m_pEffect->BeginPass(p);
      CheckCall(g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
      m_pEffect->EndPass();
    }
    m_pEffect->End();
  }

 private:
  IDirect3DVertexBuffer9* m_pBuffer = nullptr;
};

class CTextScene {
 public:
  CTextScene() : m_Device(Files(), WIDTH, HEIGHT) {}

  // The files the benchmark reads, packed as the game folder's Resource0.pak.
  static NSFileSystem::CArchiveWriter Files() {
    NSFileSystem::CArchiveWriter writer(1);
    writer.AddData("text.fx", nBench::SourceFile("content/text.fx"));
    writer.AddData("quad.fx", kQuadEffect);
    writer.AddData("fbench.dds", MakeFontDds());
    writer.AddData("fbench.dat", MakeGlyphs({{' ', 1.0f}}, 1.0f).Serialize());
    writer.AddData("white.tga", WhiteTga());
    return writer;
  }

  ~CTextScene() {
    m_Strings.clear();
    m_Quads.clear();
    m_pManager.reset();
  }

  static float RowTop(int row) { return 4.0f + ROW_PITCH * static_cast<float>(row); }
  // The middle of a row's glyphs, and whether a pixel there shows them.
  static int LitRow(int row) { return static_cast<int>(RowTop(row) + GLYPH * 0.5f); }
  static bool Lit(std::uint32_t pixel) { return (pixel & 0xFF) >= 200; }

  void MakeText() {
    m_pManager = std::make_unique<CTextManager>();
    m_pManager->SetCurrent();
    const std::string text(GLYPHS_PER_STRING, 'x');
    for (int row = 0; row < STRINGS; ++row)
      m_Strings.push_back(std::make_unique<CRenderString>(0.0f, RowTop(row) + GLYPH, GLYPH, text, "fbench", '<', 1,
                                                          "white.tga", 1.0f, false, false));
  }

  void MakeQuads() {
    for (int row = 0; row < STRINGS; ++row)
      for (int i = 0; i < GLYPHS_PER_STRING; ++i) {
        auto quad = std::make_unique<CGlyphQuad>();
        if (m_Quads.empty()) {
          quad->LoadEffect("quad", false);
          quad->LoadTexture("fbench", 1);
        } else {
          quad->SetEffect(m_Quads.front()->GetEffect());
          quad->SetTexture(m_Quads.front()->GetTexture());
        }
        quad->SetPosition(GLYPH * static_cast<float>(i), RowTop(row));
        quad->SetSize(GLYPH, GLYPH);
        quad->UpdateNow();
        m_Quads.push_back(std::move(quad));
      }
  }

  // One frame; false when a device call failed or the first glyph is not lit.
  bool Frame() {
    g_nFailures = 0;
    CheckCall(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0));
    CheckCall(g_pD3DDevice->BeginScene());
    CSingleton<CCamera>::Instance()->ResetMode();
    if (m_pManager != nullptr) {
      m_pManager->Update(0);
      m_pManager->Render();
    }
    for (auto& quad : m_Quads) quad->Render();
    CheckCall(g_pD3DDevice->EndScene());
    CheckCall(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
    std::uint32_t pixel = 0;
    const bool read = ReadPixelAt(g_pD3DDevice, 1, LitRow(0), &pixel);
    return read && g_nFailures == 0 && Lit(pixel);
  }

  // Rows lit across the screen in their middle, dark halfway between rows.
  static std::string Check(const CBackBufferPixels& shot) {
    if (shot.m_nWidth != WIDTH || shot.m_nHeight != HEIGHT) return "the back buffer cannot be read";
    for (int row = 0; row < STRINGS; ++row) {
      const int lit = LitRow(row), dark = static_cast<int>(RowTop(row) + 9.0f);
      for (int x = 1; x < WIDTH - 1; ++x) {
        if (!Lit(shot.At(x, lit))) return "row " + std::to_string(row) + " is not lit at x " + std::to_string(x);
        if ((shot.At(x, dark) & 0xFFFFFF) != 0) return "the gap below row " + std::to_string(row) + " is drawn over";
      }
    }
    return std::string();
  }

 private:
  CBenchDevice m_Device;  // first in, last out: the objects below go before the device
  std::unique_ptr<CTextManager> m_pManager;
  std::vector<std::unique_ptr<CRenderString>> m_Strings;
  std::vector<std::unique_ptr<CGlyphQuad>> m_Quads;
};

void RunFrames(benchmark::State& state, bool text) {
  CTextScene scene;
  try {
    if (text)
      scene.MakeText();
    else
      scene.MakeQuads();
    if (!scene.Frame()) return state.SkipWithError("the first frame failed a device call or drew nothing");
    const CBackBufferPixels first = ReadBackBuffer(g_pD3DDevice);
    int failed = 0;
    for (auto _ : state)
      if (!scene.Frame()) ++failed;
    if (failed != 0)
      return state.SkipWithError((std::to_string(failed) + " frames failed a device call or drew nothing").c_str());
    const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
    const std::string problem = CTextScene::Check(last);
    if (!problem.empty()) return state.SkipWithError(problem.c_str());
    if (PixelChecksum(last) != PixelChecksum(first)) return state.SkipWithError("the last frame differs from the first");
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  state.counters["glyphs"] = STRINGS * GLYPHS_PER_STRING;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Text10000Glyphs(benchmark::State& state) { RunFrames(state, true); }
void BM_Quads10000As2DObjects(benchmark::State& state) { RunFrames(state, false); }

// A 10 KB paragraph of words of 1 to 9 letters, wrapped to 300 units at size 16.
void BM_WordWrap10KB(benchmark::State& state) {
  const CGlyphTable glyphs = MakeGlyphs({{' ', 0.3f}, {'i', 0.25f}, {'m', 0.9f}}, 0.55f);
  std::string paragraph;
  for (unsigned n = 0; paragraph.size() < 10240; ++n) {
    paragraph.append(1 + (n * 7) % 9, "aimbrzeo"[n % 8]);
    paragraph += ' ';
  }
  const float scale = 16.0f, maxWidth = 300.0f;
  std::string wrapped;
  int lines = 0;
  for (auto _ : state) {
    wrapped = paragraph;
    lines = CTextLayout::WordWrap(glyphs, wrapped, scale, maxWidth);
    benchmark::DoNotOptimize(wrapped.data());
  }
  // Every line but the last must be narrower than the width and too narrow for the next word.
  int counted = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= wrapped.size(); ++i) {
    if (i < wrapped.size() && wrapped[i] != '\n') continue;
    const std::string line = wrapped.substr(start, i - start);
    float width = 0.0f;
    for (char c : line) width += scale * glyphs.Advance(static_cast<unsigned char>(c));
    if (width >= maxWidth) return state.SkipWithError("a wrapped line is too wide");
    if (i < wrapped.size()) {
      const float next = scale * glyphs.Advance(' ') + CTextLayout::GetWordWidth(glyphs, wrapped, i + 1, scale);
      if (width + next < maxWidth) return state.SkipWithError("a line broke before a word that fitted");
      ++counted;
    }
    start = i + 1;
  }
  if (counted != lines || lines < 100) return state.SkipWithError("the line count is wrong");
  state.counters["lines"] = lines;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * paragraph.size()));
}

}  // namespace

BENCHMARK(BM_Text10000Glyphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Quads10000As2DObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WordWrap10KB)->Unit(benchmark::kMicrosecond);
