// Frames per second of the device layer offscreen at 800 x 600: an empty frame (clear and
// present) against 2,000 textured quads drawn through one effect with shaders, each quad with
// its own world matrix as 2D objects draw. Every frame ends by reading one back-buffer pixel,
// which waits for the frame to be drawn, and every call's result is checked. At the end the
// whole back buffer is read: the empty frame must be the clear colour, and at the centre of
// each quad the pixel must be the texel of the topmost quad there (the texture's colour is
// linear in its coordinates, so filtering keeps it computable).
// Run: SDL_VIDEODRIVER=offscreen ./corvanex_bench --benchmark_filter=Device
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"

#include "platform/D3D9Device.h"
#include "platform/D3DX9Effect.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/PresentParameters.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kQuads = 2000;
constexpr int kTextureSize = 64;
constexpr std::uint32_t kClearColour = 0xFF203040u;

constexpr const char* kSpriteEffect = R"(
float4x4 mWorld;
float4x4 mProjection;
texture tSprite;
sampler2D sSprite = sampler_state { Texture = <tSprite>; MinFilter = Linear; MagFilter = Linear; };
technique Sprite {
  pass P0 {
    VertexShader = SpriteVS;
    PixelShader = SpritePS;
    ZEnable = False;
    CullMode = None;
    AlphaBlendEnable = True;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
  }
}
vertex_shader SpriteVS {
  void main() {
    gl_Position = iPosition * mWorld * mProjection;
    vTexCoord0 = iTexCoord0;
  }
}
pixel_shader SpritePS {
  void main() { oColor = texture(sSprite, vTexCoord0.xy); }
}
)";

struct Vertex {
  float x, y, z, u, v;
};

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window, device, effect, texture and unit quad shared by the benchmarks.
class Scene {
 public:
  bool Open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!PlatformInit()) return false;
    WNDCLASSEX wc{0, Proc, 0, 0, "CorvanexBench"};
    RegisterClassEx(&wc);
    hwnd_ = CreateWindowEx(0, "CorvanexBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (hwnd_ == nullptr || d3d_ == nullptr) return false;
    D3DPRESENT_PARAMETERS p = WindowedTestParameters(hwnd_);
    if (FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_))) return false;
    if (FAILED(D3DXCreateEffect(device_, kSpriteEffect, static_cast<UINT>(std::strlen(kSpriteEffect)), nullptr, nullptr,
                                0, nullptr, &effect_, nullptr)))
      return false;
    // A 64x64 texture with an opaque disc: red = 4x, green = 4y, blue 0x80.
    if (FAILED(device_->CreateTexture(kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_,
                                      nullptr)))
      return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture_->LockRect(0, &locked, nullptr, 0))) return false;
    for (int y = 0; y < kTextureSize; ++y)
      for (int x = 0; x < kTextureSize; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = Texel(x, y);
    texture_->UnlockRect(0);
    effect_->SetTexture("tSprite", texture_);
    D3DMATRIX projection{};
    projection._11 = 2.0f / kWidth;
    projection._22 = -2.0f / kHeight;
    projection._33 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    projection._44 = 1.0f;
    effect_->SetMatrix("mProjection", &projection);
    D3DXHANDLE technique = nullptr;
    if (FAILED(effect_->FindNextValidTechnique(nullptr, &technique)) || FAILED(effect_->SetTechnique(technique)))
      return false;
    // The unit square, scaled and moved by each quad's world matrix.
    if (FAILED(device_->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                           D3DPOOL_MANAGED, &quad_, nullptr)))
      return false;
    Vertex* v = nullptr;
    if (FAILED(quad_->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) return false;
    const Vertex corners[4] = {{0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}, {0, 1, 0.5f, 0, 1}, {1, 1, 0.5f, 1, 1}};
    std::memcpy(v, corners, sizeof corners);
    quad_->Unlock();
    for (int i = 0; i < kQuads; ++i) {
      D3DMATRIX world{};
      const float size = 16.0f + static_cast<float>(i % 48);
      world._11 = world._22 = size;
      world._33 = world._44 = 1.0f;
      world._41 = static_cast<float>((i * 37) % (kWidth - 64)) - 0.5f;
      world._42 = static_cast<float>((i * 53) % (kHeight - 64)) - 0.5f;
      worlds_.push_back(world);
    }
    return true;
  }

  static int Failed(HRESULT hr) { return FAILED(hr) ? 1 : 0; }

  // Presents, then reads one pixel of the back buffer so that the frame is really drawn.
  int Finish() {
    int failed = Failed(device_->Present(nullptr, nullptr, nullptr, nullptr));
    std::uint32_t pixel = 0;
    if (!ReadOnePixel(device_, &pixel)) ++failed;
    benchmark::DoNotOptimize(pixel);
    return failed;
  }

  static DWORD Texel(int x, int y) {
    const int dx = x - 32, dy = y - 32;
    const DWORD alpha = dx * dx + dy * dy < 900 ? 255u : 0u;
    return (alpha << 24) | (static_cast<DWORD>(x * 4) << 16) | (static_cast<DWORD>(y * 4) << 8) | 0x80u;
  }

  // The colour the frame has at pixel (px, py): the texel of the last quad whose four
  // filtered texels there are all opaque, or the clear colour. False when some quad drawn
  // after that one has partly transparent texels there (a blend not worth predicting).
  bool ExpectedAt(int px, int py, std::uint32_t* colour) const {
    *colour = kClearColour;
    for (int j = kQuads - 1; j >= 0; --j) {
      const D3DMATRIX& w = worlds_[static_cast<std::size_t>(j)];
      // Texel coordinates of the pixel centre (vertex x = _41 + u * size; texel centres at +0.5).
      const float tx = (static_cast<float>(px) - w._41) / w._11 * kTextureSize - 0.5f;
      const float ty = (static_cast<float>(py) - w._42) / w._22 * kTextureSize - 0.5f;
      if (tx < -1.0f || ty < -1.0f || tx > kTextureSize || ty > kTextureSize) continue;
      int opaque = 0;
      const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
      for (int k = 0; k < 4; ++k) {
        const int x = (x0 + (k & 1) + kTextureSize) % kTextureSize, y = (y0 + (k >> 1) + kTextureSize) % kTextureSize;
        if ((Texel(x, y) >> 24) != 0) ++opaque;
      }
      if (opaque == 0) continue;  // fully transparent: this quad leaves the pixel as it was
      if (opaque != 4) return false;
      // Bilinear filtering of a linear ramp is the ramp.
      const auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(v)); };
      *colour = 0xFF000000u | (channel(4.0f * tx) << 16) | (channel(4.0f * ty) << 8) | 0x80u;
      return true;
    }
    return true;
  }

  void Close() {
    if (quad_ != nullptr) quad_->Release();
    if (texture_ != nullptr) texture_->Release();
    if (effect_ != nullptr) effect_->Release();
    if (device_ != nullptr) {
      device_->SetStreamSource(0, nullptr, 0, 0);
      for (DWORD s = 0; s < 8; ++s) device_->SetTexture(s, nullptr);
      device_->Release();
    }
    if (d3d_ != nullptr) d3d_->Release();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    PlatformShutdown();
  }

  // Frames: the number of calls that failed (0 when all went well).
  int EmptyFrame() {
    int failed = Failed(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0));
    failed += Failed(device_->BeginScene());
    failed += Failed(device_->EndScene());
    return failed + Finish();
  }

  int QuadsFrame() {
    int failed = Failed(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0));
    failed += Failed(device_->BeginScene());
    failed += Failed(device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1));
    failed += Failed(device_->SetStreamSource(0, quad_, 0, sizeof(Vertex)));
    UINT passes = 0;
    failed += Failed(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE));
    failed += Failed(effect_->BeginPass(0));
    for (const D3DMATRIX& world : worlds_) {
      failed += Failed(effect_->SetMatrix("mWorld", &world));
      failed += Failed(effect_->CommitChanges());
      failed += Failed(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    }
    failed += Failed(effect_->EndPass());
    failed += Failed(effect_->End());
    failed += Failed(device_->EndScene());
    return failed + Finish();
  }

  // What the last frame must show; an empty message when it does. quads: whether it drew them.
  std::string Check(bool quads) const {
    const CBackBufferPixels shot = ReadBackBuffer(device_);
    if (shot.m_nWidth != kWidth || shot.m_nHeight != kHeight) return "the back buffer cannot be read";
    if (!quads) {
      for (std::uint32_t p : shot.m_Data)
        if (!RgbWithin(p, kClearColour, 0)) return "the empty frame is not the clear colour";
      return std::string();
    }
    int checked = 0;
    for (int i = 0; i < kQuads; ++i) {
      const D3DMATRIX& w = worlds_[static_cast<std::size_t>(i)];
      const int size = static_cast<int>(w._11);
      // Pixels x0 .. x0 + size - 1 (the corner sits half a pixel before x0).
      const int px = static_cast<int>(w._41 + 0.5f) + size / 2, py = static_cast<int>(w._42 + 0.5f) + size / 2;
      std::uint32_t expected = 0;
      if (!ExpectedAt(px, py, &expected)) continue;  // a disc's soft rim is there
      ++checked;
      if (!RgbWithin(shot.At(px, py), expected, 3))
        return "quad " + std::to_string(i) + ": pixel (" + std::to_string(px) + ", " + std::to_string(py) +
               ") is wrong";
    }
    if (checked < kQuads / 4) return "too few quad centres could be checked";
    return std::string();
  }

 private:
  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXEffect* effect_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* quad_ = nullptr;
  std::vector<D3DMATRIX> worlds_;
};

template <int (Scene::*Frame)(), bool kQuadsFrame>
void RunFrames(benchmark::State& state) {
  Scene scene;
  if (!scene.Open()) {
    state.SkipWithError("no offscreen OpenGL 3.3 device");
    scene.Close();
    return;
  }
  int failed = (scene.*Frame)();  // compiles and links the shaders
  for (auto _ : state) failed += (scene.*Frame)();
  const std::string problem = failed != 0 ? std::to_string(failed) + " device or effect calls failed"
                                          : scene.Check(kQuadsFrame);
  scene.Close();
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DeviceEmptyFrame800x600(benchmark::State& state) { RunFrames<&Scene::EmptyFrame, false>(state); }
void BM_Device2000EffectQuads800x600(benchmark::State& state) { RunFrames<&Scene::QuadsFrame, true>(state); }

BENCHMARK(BM_DeviceEmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Device2000EffectQuads800x600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
