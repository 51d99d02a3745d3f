// Particle systems offscreen at 800 x 600: an empty frame (clear and present) against a
// frame that simulates one fixed step of a system holding about 5,000 live particles
// (emission, motion, fades, depth sort) and draws them through the shared vertex buffers
// with the content's particle effect and texture. The "fps" counter is frames per second.
// Every frame ends by reading one back-buffer pixel (which waits for the frame); at the end
// the alive count must be near 5,000 and the particles must cover part of the picture while
// its corners stay the clear colour.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "core/ArchiveWriter.h"
#include "mesh/ParticleSystem.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "script/VM.h"

namespace {

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF000000u;
// 2,500 particles a second living 1.97 seconds: about 5,000 alive once warmed up (a frame
// now and then holds a few more, drawn as a second chunk).
constexpr const char* kDefinition = R"(
PS = {}
PS.DisperseAngle = 0 PS.MinQuantity = 2500 PS.MaxQuantity = 2500 PS.QuantityChangeTime = 0
PS.RandomDisperseFactor = 0 PS.RandomDisperseAngle = 0 PS.TimeToEmit = 0
PS.VelosityDirection_x = 0 PS.VelosityDirection_y = 1 PS.VelosityDirection_z = 0
PS.OriginPos_x = 0 PS.OriginPos_y = -10 PS.OriginPos_z = 60
PS.MinVelosity0 = 2 PS.MaxVelosity0 = 6
PS.Color0_a = 0.8 PS.Color0_r = 1 PS.Color0_g = 0.7 PS.Color0_b = 0.3
PS.MinColorFadeOutTime = 0.5 PS.MaxColorFadeOutTime = 1 PS.MinAlphaFadeOutTime = 0.5 PS.MaxAlphaFadeOutTime = 1
PS.MinColorFadeInTime = 0.1 PS.MaxColorFadeInTime = 0.2 PS.MinAlphaFadeInTime = 0.1 PS.MaxAlphaFadeInTime = 0.2
PS.MinPartLifeTime = 1.97 PS.MaxPartLifeTime = 1.97
PS.AccelerationDirection_x = 0 PS.AccelerationDirection_y = 1 PS.AccelerationDirection_z = 0 PS.Acceleration = 1
PS.OriginType = 4 PS.OriginSize = 15
PS.RandomRotationEnabled = true PS.ZOrderSortEnabled = true
PS.MinParticleSize = 1 PS.MaxParticleSize = 2 PS.MinParticleSizeCoeff = 0.8 PS.MaxParticleSizeCoeff = 1.2
PS.NumSubTextures = 1 PS.SubTexturePitch = 1
PS.TextureFileName = "particles/spot.tga" PS.EffectFileName = "Particle.ef"
PS.BackgroundColor_a = 1 PS.BackgroundColor_r = 0 PS.BackgroundColor_g = 0 PS.BackgroundColor_b = 0
PS.CameraPosition_x = 0 PS.CameraPosition_y = 0 PS.CameraPosition_z = -30
PS.CameraTarget_x = 0 PS.CameraTarget_y = 0 PS.CameraTarget_z = 0
PS.ParticleMoveOut = true PS.AnimateOrigin = false PS.OriginMoveRadius = 5
)";

std::string ContentFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("particle.fx", ContentFile("Particle.fx"));
  writer.AddData("particles/spot.tga", ContentFile("particles/spot.tga"));
  writer.AddData("bench.psp", kDefinition);
  return writer;
}

// The device, a Lua state, the shared particle buffers and (with particles) one warmed-up
// system seen by a camera at the origin looking along +z.
class CParticleScene {
 public:
  explicit CParticleScene(bool particles) : m_Device(Files(), SCREEN_WIDTH, SCREEN_HEIGHT) {
    NParticleSystem::CParticleSystem::CreateSharedBuffers(5000, 4);
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, static_cast<float>(SCREEN_WIDTH) / SCREEN_HEIGHT, 1.0f, 500.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    if (!particles) return;
    m_pSystem = std::make_unique<NParticleSystem::CParticleSystem>("bench", nullptr, false);
    m_pSystem->LoadFromFile("bench.psp");
    m_pSystem->Start(0, 0.0f);
    for (int i = 0; i < 90; ++i) m_pSystem->FixedUpdate();  // three seconds: the steady state
  }
  ~CParticleScene() {
    m_pSystem.reset();
    NParticleSystem::CParticleSystem::ReleaseSharedBuffers();
  }

  bool Frame() {
    bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0));
    ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
    CSingleton<CCamera>::Instance()->ResetMode();
    if (m_pSystem) {
      m_pSystem->FixedUpdate();
      m_pSystem->Render();
    }
    ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
    ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
    std::uint32_t pixel = 0;
    ok = ReadOnePixel(g_pD3DDevice, &pixel) && ok;
    benchmark::DoNotOptimize(pixel);
    return ok;
  }

  int Alive() const { return m_pSystem ? m_pSystem->GetAliveCount() : 0; }

 private:
  CBenchDevice m_Device;  // first in, last out
  nScript::VM m_VM;
  std::unique_ptr<NParticleSystem::CParticleSystem> m_pSystem;
};

void RunFrames(benchmark::State& state, bool particles) {
  try {
    CParticleScene scene(particles);
    if (!scene.Frame()) {
      state.SkipWithError("a device call of the first frame failed");
      return;
    }
    int failedFrames = 0;
    long long aliveSum = 0;
    for (auto _ : state) {
      if (!scene.Frame()) ++failedFrames;
      aliveSum += scene.Alive();
    }
    if (failedFrames != 0) {
      state.SkipWithError((std::to_string(failedFrames) + " frames had failed device calls").c_str());
      return;
    }
    const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
    if (shot.m_nWidth != SCREEN_WIDTH || shot.m_nHeight != SCREEN_HEIGHT) {
      state.SkipWithError("the back buffer cannot be read");
      return;
    }
    long long covered = 0;
    for (std::uint32_t p : shot.m_Data) covered += (p & 0x00FFFFFFu) != 0 ? 1 : 0;
    const bool cornersClear = (shot.At(0, 0) & 0xFFFFFF) == 0 && (shot.At(SCREEN_WIDTH - 1, 0) & 0xFFFFFF) == 0;
    if (particles) {
      const int alive = scene.Alive();
      if (alive < 4800 || alive > 5100) {
        state.SkipWithError(("the system holds " + std::to_string(alive) + " particles, not about 5000").c_str());
        return;
      }
      if (covered < SCREEN_WIDTH * SCREEN_HEIGHT / 50 || !cornersClear) {
        state.SkipWithError(("the particles cover " + std::to_string(covered) + " pixels").c_str());
        return;
      }
      state.counters["alive"] = static_cast<double>(aliveSum) / static_cast<double>(state.iterations());
      state.counters["covered"] = static_cast<double>(covered);
    } else if (covered != 0) {
      state.SkipWithError("the empty frame is not the clear colour");
      return;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ParticleEmptyFrame800x600(benchmark::State& state) { RunFrames(state, false); }
void BM_Particles5000SimulatedAndDrawn(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_ParticleEmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Particles5000SimulatedAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
