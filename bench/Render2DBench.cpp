// Drawing 2D objects offscreen at 800 x 600: an empty frame (clear and present) against a
// frame of 2,000 textured 2D objects drawn through one shared effect, each object with its
// own unit quad in a vertex buffer as the engine's 2D quads have. The "fps" counter is
// frames per second. Every frame ends by reading one back-buffer pixel (which waits for the
// frame to be drawn) and every device call's result is checked; at the end the whole back
// buffer is read back and every object's pixels must show the picture, the gaps between
// them the clear colour. The "Unbatched" run draws the same frame with the device's
// batching of 2D draws switched off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "core/FileSystem.h"
#include "core/GamePath.h"
#include "core/GlobalTimer.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/PresentParameters.h"
#include "tests/support/TempDir.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/RenderObject2D.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/TextureUpdator.h"

namespace {

constexpr int OBJECT_COUNT = 2000;
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF1C2430u;
// The picture: one colour, opaque inside, alpha EDGE_ALPHA on its border texels.
constexpr std::uint32_t PICTURE_COLOUR = 0xFFC87828u;
constexpr int EDGE_ALPHA = 96;
// Objects of 16 x 12 units, 50 to a row, rows 15 units apart: 40 rows fill the screen.
constexpr int OBJECT_WIDTH = 16;
constexpr int OBJECT_HEIGHT = 12;
constexpr int ROW_PITCH = 15;
constexpr int PER_ROW = SCREEN_WIDTH / OBJECT_WIDTH;

constexpr const char* kEffect = R"(
technique Quad2D {
  pass P0 {
    ZEnable = False; ZWriteEnable = False; CullMode = None; Lighting = False;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    MinFilter[0] = Linear; MagFilter[0] = Linear; MipFilter[0] = None;
  }
}
)";

// A 16 x 16 TGA of the picture colour with a soft alpha edge.
std::string Picture() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = tga[14] = 16;
  tga[16] = 32;
  tga[17] = 0x28;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
      tga += static_cast<char>(PICTURE_COLOUR & 0xFF);
      tga += static_cast<char>((PICTURE_COLOUR >> 8) & 0xFF);
      tga += static_cast<char>((PICTURE_COLOUR >> 16) & 0xFF);
      tga += static_cast<char>(edge ? EDGE_ALPHA : 255);
    }
  return tga;
}

struct ST_VERTEX {
  float x, y, z, u, v;
};

// A textured unit quad in its own managed vertex buffer, drawn through its effect. Failed
// device calls are counted in s_nFailures.
class CBenchQuad : public CRenderObject2D {
 public:
  static inline int s_nFailures = 0;

  CBenchQuad() {
    void* data = nullptr;
    if (FAILED(g_pD3DDevice->CreateVertexBuffer(4 * sizeof(ST_VERTEX), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                                D3DPOOL_MANAGED, &m_pBuffer, nullptr)) ||
        FAILED(m_pBuffer->Lock(0, 0, &data, 0)))
      throw std::runtime_error("no vertex buffer");
    const ST_VERTEX quad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    std::memcpy(data, quad, sizeof quad);
    m_pBuffer->Unlock();
  }
  ~CBenchQuad() noexcept(false) override { m_pBuffer->Release(); }

  void Render() override {
    SetWorldTransform();
    Check(g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1));
    Check(g_pD3DDevice->SetStreamSource(0, m_pBuffer, 0, sizeof(ST_VERTEX)));
    Check(g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture()));
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    if (passes == 0) ++s_nFailures;
    for (UINT p = 0; p < passes; ++p) {
      m_pEffect->BeginPass(p);
      Check(g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
      m_pEffect->EndPass();
    }
    m_pEffect->End();
  }

  static void Check(HRESULT hr) {
    if (FAILED(hr)) ++s_nFailures;
  }

 private:
  IDirect3DVertexBuffer9* m_pBuffer = nullptr;
};

// The offscreen window and device, an archive with the effect and the picture, the
// managers and the camera; released in reverse order.
class CBenchScene {
 public:
  CBenchScene() : m_Device(Files(), SCREEN_WIDTH, SCREEN_HEIGHT) {}

  // The files the benchmark reads, packed as the game folder's Resource0.pak.
  static NSFileSystem::CArchiveWriter Files() {
    NSFileSystem::CArchiveWriter writer(1);
    writer.AddData("quad2d.fx", kEffect);
    writer.AddData("bench.tga", Picture());
    return writer;
  }

  ~CBenchScene() {
    m_Objects.clear();
  }

  // count objects in rows over the virtual screen, one shared effect and one shared texture.
  void MakeObjects(int count) {
    for (int i = 0; i < count; ++i) {
      auto quad = std::make_unique<CBenchQuad>();
      if (i == 0) {
        quad->LoadEffect("quad2d", false);
        quad->LoadTexture("bench.tga", 0);
      } else {
        quad->SetEffect(m_Objects.front()->GetEffect());
        quad->SetTexture(m_Objects.front()->GetTexture());
      }
      quad->SetPosition(static_cast<float>(ObjectX(i)), static_cast<float>(ObjectY(i)));
      quad->SetSize(OBJECT_WIDTH, OBJECT_HEIGHT);
      quad->UpdateNow();
      m_Objects.push_back(std::move(quad));
    }
  }

  // One frame (without the objects when drawObjects is false); false when a device call
  // failed or the closing read did not work.
  bool Frame(bool drawObjects = true) {
    CBenchQuad::s_nFailures = 0;
    CBenchQuad::Check(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0));
    CBenchQuad::Check(g_pD3DDevice->BeginScene());
    CSingleton<CCamera>::Instance()->ResetMode();
    if (drawObjects)
      for (auto& object : m_Objects) object->Render();
    CBenchQuad::Check(g_pD3DDevice->EndScene());
    CBenchQuad::Check(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
    std::uint32_t pixel = 0;
    const bool read = ReadOnePixel(g_pD3DDevice, &pixel);
    benchmark::DoNotOptimize(pixel);
    return read && CBenchQuad::s_nFailures == 0;
  }

  // Checks the last frame: inside each object (away from its soft edge) the picture's
  // colour, on its left edge a blend of picture and clear colour, in the gaps between rows
  // the clear colour. An empty message when all is right.
  std::string CheckPicture(const CBackBufferPixels& shot) const {
    if (shot.m_nWidth != SCREEN_WIDTH || shot.m_nHeight != SCREEN_HEIGHT) return "the back buffer cannot be read";
    for (int i = 0; i < static_cast<int>(m_Objects.size()); ++i) {
      const int x0 = ObjectX(i), y0 = ObjectY(i);
      // Texel centres fall on pixel centres across; rows 1-10 sample only opaque texels.
      for (int y = y0 + 1; y < y0 + OBJECT_HEIGHT - 1; ++y)
        for (int x = x0 + 1; x < x0 + OBJECT_WIDTH - 1; ++x)
          if (!RgbWithin(shot.At(x, y), PICTURE_COLOUR, 1))
            return "object " + std::to_string(i) + " lacks its picture at (" + std::to_string(x) + ", " +
                   std::to_string(y) + ")";
      const std::uint32_t edge = shot.At(x0, y0 + OBJECT_HEIGHT / 2);
      if (RgbWithin(edge, PICTURE_COLOUR, 8) || RgbWithin(edge, CLEAR_COLOUR, 8))
        return "object " + std::to_string(i) + " has no blended edge";
      if (i % PER_ROW == 0 && y0 + ROW_PITCH <= SCREEN_HEIGHT)
        for (int y = y0 + OBJECT_HEIGHT; y < y0 + ROW_PITCH; ++y)
          for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (shot.At(x, y) != (CLEAR_COLOUR | 0xFF000000u))
              return "the gap at (" + std::to_string(x) + ", " + std::to_string(y) + ") is drawn over";
    }
    if (m_Objects.empty())
      for (std::uint32_t p : shot.m_Data)
        if (p != (CLEAR_COLOUR | 0xFF000000u)) return "the empty frame is not the clear colour";
    return std::string();
  }

 private:
  static int ObjectX(int i) { return (i * OBJECT_WIDTH) % SCREEN_WIDTH; }
  static int ObjectY(int i) { return (i / PER_ROW) * ROW_PITCH % SCREEN_HEIGHT; }

  CBenchDevice m_Device;  // first in, last out: the objects below go before the device
  std::vector<std::unique_ptr<CBenchQuad>> m_Objects;
};

void RunFrames(benchmark::State& state, int objects, bool batching) {
  CBenchScene scene;
  try {
    PlatformSetDrawBatching(g_pD3DDevice, batching);
    scene.MakeObjects(objects);
    // The first frame compiles shaders and uploads buffers; its picture is the reference.
    if (!scene.Frame()) {
      state.SkipWithError("a device call of the first frame failed");
      return;
    }
    const CBackBufferPixels first = ReadBackBuffer(g_pD3DDevice);
    int failedFrames = 0;
    // Each timed frame is followed by an untimed empty frame (clear and present only) timed
    // apart: the ratio of the two medians compares them under the same machine load.
    std::vector<double> full, empty;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!scene.Frame()) ++failedFrames;
      const auto middle = std::chrono::steady_clock::now();
      if (objects != 0) {
        state.PauseTiming();
        if (!scene.Frame(false)) ++failedFrames;
        empty.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count());
        full.push_back(std::chrono::duration<double>(middle - start).count());
        state.ResumeTiming();
      }
    }
    if (objects != 0) {
      if (!scene.Frame()) ++failedFrames;  // the picture checked below is a full frame again
      state.counters["ratio"] = nBench::Median(full) / std::max(nBench::Median(empty), 1e-9);
    }
    if (failedFrames != 0) {
      state.SkipWithError((std::to_string(failedFrames) + " frames had failed device calls").c_str());
      return;
    }
    const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
    const std::string problem = scene.CheckPicture(last);
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      return;
    }
    if (PixelChecksum(last) != PixelChecksum(first)) {
      state.SkipWithError("the last frame differs from the first");
      return;
    }
    state.counters["checksum"] = static_cast<double>(PixelChecksum(last) & 0xFFFFFFFFu);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EmptyFrame800x600(benchmark::State& state) { RunFrames(state, 0, true); }
void BM_Textured2DObjects2000(benchmark::State& state) { RunFrames(state, OBJECT_COUNT, true); }
void BM_Textured2DObjects2000Unbatched(benchmark::State& state) { RunFrames(state, OBJECT_COUNT, false); }

}  // namespace

BENCHMARK(BM_EmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Textured2DObjects2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Textured2DObjects2000Unbatched)->Unit(benchmark::kMillisecond)->UseRealTime();
