// Particle systems offscreen at 800 x 600: an empty frame (clear and present) against frames
// that simulate one fixed step of a system holding about 5,000 or 20,000 live particles
// (emission, motion, fades, depth sort) and draw them through the shared vertex buffers with
// the content's particle effect and texture. Every frame ends by reading one back-buffer pixel
// (which waits for the frame).
//
// The particle runs alternate blocks of particle frames and empty frames on the same device:
// "empty_ms" is the empty frame and "ratio" the particle frame over it, both from the same
// iterations so that the machine's load weighs on them alike. A run fails
// when a device call or a chunk's draw failed, when a frame did not fill the buffers its
// particles need, when the alive count left the target's band in any frame, or when at the end the
// particles do not cover part of the picture or its corners are not the clear colour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "core/ArchiveWriter.h"
#include "mesh/ParticleSystem.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "script/VM.h"

namespace {

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF000000u;
constexpr unsigned PARTICLES_PER_BUFFER = 5000;
// Particles living 1.97 seconds at half the target a second: about the target alive once
// warmed up (a frame now and then holds a few more, drawn as one more chunk).
constexpr const char* kDefinitionHead = R"(
PS = {}
PS.DisperseAngle = 0 PS.QuantityChangeTime = 0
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

NSFileSystem::CArchiveWriter Files(int target) {
  const std::string rate = std::to_string(target / 2);
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("particle.fx", nBench::SourceFile("content/Particle.fx"));
  writer.AddData("particles/spot.tga", nBench::SourceFile("content/particles/spot.tga"));
  writer.AddData("bench.psp",
                 std::string(kDefinitionHead) + "PS.MinQuantity = " + rate + " PS.MaxQuantity = " + rate + "\n");
  return writer;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The device, a Lua state, the shared particle buffers and (with a target) one warmed-up
// system of about that many particles seen by a camera at the origin looking along +z.
class CParticleScene {
 public:
  explicit CParticleScene(int target) : m_Device(Files(target), SCREEN_WIDTH, SCREEN_HEIGHT) {
    NParticleSystem::CParticleSystem::CreateSharedBuffers(PARTICLES_PER_BUFFER, 4);
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, static_cast<float>(SCREEN_WIDTH) / SCREEN_HEIGHT, 1.0f, 500.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    if (target == 0) return;
    m_pSystem = std::make_unique<NParticleSystem::CParticleSystem>("bench", nullptr, false);
    m_pSystem->LoadFromFile("bench.psp");
    m_pSystem->Start(0, 0.0f);
    for (int i = 0; i < 90; ++i) m_pSystem->FixedUpdate();  // three seconds: the steady state
  }
  ~CParticleScene() {
    m_pSystem.reset();
    NParticleSystem::CParticleSystem::ReleaseSharedBuffers();
  }

  // One frame, with the system's step and draw or without; false when a device call failed,
  // a chunk's draw failed or the draw did not fill one buffer per chunk of its particles.
  bool Frame(bool particles) {
    using NParticleSystem::CParticleSystem;
    bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0));
    ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
    CSingleton<CCamera>::Instance()->ResetMode();
    if (particles && m_pSystem) {
      m_pSystem->FixedUpdate();
      const auto alive = static_cast<unsigned long long>(m_pSystem->GetAliveCount());
      const unsigned long long fills = CParticleSystem::GetBufferFillCount();
      const unsigned long long failedDraws = CParticleSystem::GetFailedDrawCount();
      m_pSystem->Render();
      ok = ok && CParticleSystem::GetBufferFillCount() - fills == (alive + PARTICLES_PER_BUFFER - 1) / PARTICLES_PER_BUFFER;
      ok = ok && CParticleSystem::GetFailedDrawCount() == failedDraws;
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

// target 0: empty frames only, one an iteration. Otherwise an iteration is a block of particle
// frames and then a block of empty frames; the first frame of each block (which pays for
// the change from the other kind) is not timed. The iteration's time is the mean of its
// timed particle frames.
constexpr int FRAMES_PER_BLOCK = 4;

void RunFrames(benchmark::State& state, int target) {
  const bool particles = target != 0;
  try {
    CParticleScene scene(target);
    if (!scene.Frame(particles) || !scene.Frame(false)) {
      state.SkipWithError("a device call or a draw of the first frames failed");
      return;
    }
    int failedFrames = 0;
    long long aliveSum = 0;
    int fewest = particles ? scene.Alive() : 0, most = fewest;
    // The milliseconds of the timed frames of one kind.
    auto block = [&](bool withParticles) {
      double ms = 0.0;
      for (int i = 0; i < FRAMES_PER_BLOCK; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!scene.Frame(withParticles)) ++failedFrames;
        if (i != 0) ms += Milliseconds(start);
        if (!withParticles) continue;
        aliveSum += scene.Alive();
        fewest = std::min(fewest, scene.Alive());
        most = std::max(most, scene.Alive());
      }
      return ms;
    };
    double particleMs = 0.0, emptyMs = 0.0;
    for (auto _ : state) {
      if (!particles) {
        const auto start = std::chrono::steady_clock::now();
        if (!scene.Frame(false)) ++failedFrames;
        state.SetIterationTime(Milliseconds(start) / 1000.0);
        continue;
      }
      const double ms = block(true);
      particleMs += ms;
      emptyMs += block(false);
      state.SetIterationTime(ms / (FRAMES_PER_BLOCK - 1) / 1000.0);
    }
    // The picture checked below is a particle frame's.
    if (particles && !scene.Frame(true)) ++failedFrames;
    if (failedFrames != 0) {
      state.SkipWithError((std::to_string(failedFrames) + " frames had failed device calls or draws").c_str());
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
      if (fewest < target * 24 / 25 || most > target * 51 / 50) {
        state.SkipWithError(("the system held " + std::to_string(fewest) + " to " + std::to_string(most) +
                             " particles, not about " + std::to_string(target))
                                .c_str());
        return;
      }
      if (covered < SCREEN_WIDTH * SCREEN_HEIGHT / 50 || !cornersClear) {
        state.SkipWithError(("the particles cover " + std::to_string(covered) + " pixels").c_str());
        return;
      }
      const auto frames = static_cast<double>(state.iterations());
      state.counters["alive"] = static_cast<double>(aliveSum) / frames / FRAMES_PER_BLOCK;
      state.counters["covered"] = static_cast<double>(covered);
      state.counters["empty_ms"] = emptyMs / frames / (FRAMES_PER_BLOCK - 1);
      state.counters["ratio"] = particleMs / emptyMs;
      state.counters["fps"] = 1000.0 * frames * (FRAMES_PER_BLOCK - 1) / particleMs;
      return;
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

void BM_ParticleEmptyFrame800x600(benchmark::State& state) { RunFrames(state, 0); }
// The argument: the number of particles alive.
void BM_ParticlesSimulatedAndDrawn(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0))); }

}  // namespace

BENCHMARK(BM_ParticleEmptyFrame800x600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ParticlesSimulatedAndDrawn)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime();
