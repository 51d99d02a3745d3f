// Drawing 2D objects offscreen at 800 x 600: an empty frame (clear and present) against a
// frame of 2,000 textured 2D objects drawn through one shared effect, each object with its
// own unit quad in a vertex buffer as the engine's 2D quads have. The "fps" counter is
// frames per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// A 16 x 16 TGA with a soft alpha edge.
std::string Picture() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = tga[14] = 16;
  tga[16] = 32;
  tga[17] = 0x28;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
      tga += static_cast<char>(40 + 12 * x);
      tga += static_cast<char>(200 - 10 * y);
      tga += static_cast<char>(90);
      tga += static_cast<char>(edge ? 96 : 255);
    }
  return tga;
}

struct ST_VERTEX {
  float x, y, z, u, v;
};

// A textured unit quad in its own managed vertex buffer, drawn through its effect.
class CBenchQuad : public CRenderObject2D {
 public:
  CBenchQuad() {
    g_pD3DDevice->CreateVertexBuffer(4 * sizeof(ST_VERTEX), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                     D3DPOOL_MANAGED, &m_pBuffer, nullptr);
    void* data = nullptr;
    m_pBuffer->Lock(0, 0, &data, 0);
    const ST_VERTEX quad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    std::memcpy(data, quad, sizeof quad);
    m_pBuffer->Unlock();
  }
  ~CBenchQuad() noexcept(false) override { m_pBuffer->Release(); }

  void Render() override {
    SetWorldTransform();
    g_pD3DDevice->SetStreamSource(0, m_pBuffer, 0, sizeof(ST_VERTEX));
    g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      m_pEffect->BeginPass(p);
      g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      m_pEffect->EndPass();
    }
    m_pEffect->End();
  }

 private:
  IDirect3DVertexBuffer9* m_pBuffer = nullptr;
};

// The offscreen window and device, an archive with the effect and the picture, the
// managers and the camera; released in reverse order.
class CBenchScene {
 public:
  CBenchScene() {
    NSFileSystem::CArchiveWriter writer(1);
    writer.AddData("quad2d.fx", kEffect);
    writer.AddData("bench.tga", Picture());
    std::ofstream out(m_sDir + "Resource0.pak", std::ios::binary);
    if (!writer.Write(out)) std::abort();
    out.close();
    m_pSavedPath = nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_sDir);
    CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");

    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    g_fScreenWidth = 800.0f;
    g_fScreenHeight = 600.0f;
    if (!PlatformInit()) std::abort();
    WNDCLASSEX wc{0, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); }, 0, 0,
                  "CorvanexBench"};
    RegisterClassEx(&wc);
    m_hWnd = CreateWindowEx(0, "CorvanexBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = WindowedTestParameters(m_hWnd, 800, 600);
    if (m_hWnd == nullptr || m_pD3D == nullptr ||
        FAILED(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &g_pD3DDevice)))
      std::abort();
    new EffectManager;
    new TextureUpdator;
    CSingleton<CGlobalTimer>::Instance()->Start();
    CSingleton<CCamera>::Instance()->SetScreenOrtho(800.0f, 600.0f);
  }

  ~CBenchScene() {
    m_Objects.clear();
    KillSingleton<CCamera>();
    delete EffectManager::Instance();
    delete TextureUpdator::Instance();
    KillSingleton<CManager<CTextureNode>>();
    KillSingleton<CGlobalTimer>();
    KillSingleton<CConfig>();
    g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
    m_pD3D->Release();
    DestroyWindow(m_hWnd);
    UnregisterClass("CorvanexBench");
    PlatformShutdown();
    KillSingleton<CFileSystem>();
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSavedPath;
  }

  // count objects of 16 x 12 units in rows over the virtual screen, one shared effect and
  // one shared texture.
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
      quad->SetPosition(static_cast<float>((i * 16) % 800), static_cast<float>((i / 50) * 15 % 600));
      quad->SetSize(16, 12);
      quad->UpdateNow();
      m_Objects.push_back(std::move(quad));
    }
  }

  void Frame() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF1C2430u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    CSingleton<CCamera>::Instance()->ResetMode();
    for (auto& object : m_Objects) object->Render();
    g_pD3DDevice->EndScene();
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-bench"};
  std::string m_sDir = m_Folder.Dir();
  nCfg::GamePath* m_pSavedPath = nullptr;
  HWND m_hWnd = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  std::vector<std::unique_ptr<CBenchQuad>> m_Objects;
};

void RunFrames(benchmark::State& state, int objects) {
  CBenchScene scene;
  scene.MakeObjects(objects);
  scene.Frame();  // shaders compiled, buffers uploaded
  for (auto _ : state) scene.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EmptyFrame800x600(benchmark::State& state) { RunFrames(state, 0); }
void BM_Textured2DObjects2000(benchmark::State& state) { RunFrames(state, OBJECT_COUNT); }

}  // namespace

BENCHMARK(BM_EmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Textured2DObjects2000)->Unit(benchmark::kMillisecond)->UseRealTime();
