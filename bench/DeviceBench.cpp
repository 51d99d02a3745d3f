// Frames per second of the device layer offscreen at 800 x 600: an empty frame (clear and
// present) against 2,000 textured quads drawn through one effect, each quad with its own
// world matrix as 2D objects draw. Every frame ends by reading one back-buffer pixel, which
// waits for the frame to be drawn.
// Run: SDL_VIDEODRIVER=offscreen ./corvanex_bench --benchmark_filter=Device
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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
    // A 64x64 texture with a soft-edged disc.
    if (FAILED(device_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr))) return false;
    D3DLOCKED_RECT locked{};
    texture_->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int dx = x - 32, dy = y - 32;
        const unsigned alpha = dx * dx + dy * dy < 900 ? 255u : 0u;
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
            (alpha << 24) | (static_cast<unsigned>(x * 4) << 16) | (static_cast<unsigned>(y * 4) << 8) | 0x80;
      }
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
    effect_->FindNextValidTechnique(nullptr, &technique);
    effect_->SetTechnique(technique);
    // The unit square, scaled and moved by each quad's world matrix.
    if (FAILED(device_->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                           D3DPOOL_MANAGED, &quad_, nullptr)))
      return false;
    Vertex* v = nullptr;
    quad_->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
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

  void EmptyFrame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device_->BeginScene();
    device_->EndScene();
    Finish();
  }

  void QuadsFrame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device_->BeginScene();
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device_->SetStreamSource(0, quad_, 0, sizeof(Vertex));
    UINT passes = 0;
    effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect_->BeginPass(0);
    for (const D3DMATRIX& world : worlds_) {
      effect_->SetMatrix("mWorld", &world);
      effect_->CommitChanges();
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    Finish();
  }

  // Presents, then reads one pixel of the back buffer so that the frame is really drawn.
  void Finish() {
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const RECT one{0, 0, 1, 1};
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(back->LockRect(&locked, &one, D3DLOCK_READONLY))) {
      benchmark::DoNotOptimize(*static_cast<DWORD*>(locked.pBits));
      back->UnlockRect();
    }
    back->Release();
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

template <void (Scene::*Frame)()>
void RunFrames(benchmark::State& state) {
  Scene scene;
  if (!scene.Open()) {
    state.SkipWithError("no offscreen OpenGL 3.3 device");
    scene.Close();
    return;
  }
  (scene.*Frame)();  // compiles and links the shaders
  for (auto _ : state) (scene.*Frame)();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  scene.Close();
}

void BM_DeviceEmptyFrame800x600(benchmark::State& state) { RunFrames<&Scene::EmptyFrame>(state); }
void BM_Device2000EffectQuads800x600(benchmark::State& state) { RunFrames<&Scene::QuadsFrame>(state); }

BENCHMARK(BM_DeviceEmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Device2000EffectQuads800x600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
