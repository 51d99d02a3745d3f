// The fire ball's trail offscreen at 800 x 600: 1,000 live sprites drawn as the ball draws
// them (one indexed draw of 4 vertices per sprite, each with its own world and texture
// matrices) against the same quads drawn in one batched draw (their corners and tile
// coordinates worked out on the processor, identity matrices), both through the content's
// fire ball effect.
//
// An iteration is a block of the ball's frames and then a block of batched frames; the first
// frame of each block is not timed. "batched_ms" is the batched frame and "ratio" the ball's
// frame over it. A run fails when a device call failed, when the ball did not hold 1,000
// sprites, when the trail covers too little of the picture or touches its corners, or when
// the two ways of drawing do not give the same picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "core/ArchiveWriter.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "tactic/FireBall.h"
#include "tactic/FireBallFrame.h"

namespace {

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF000000u;
constexpr int SPRITES = 1000;
constexpr int FRAMES_PER_BLOCK = 4;

NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("fireball.fx", nBench::SourceFile("content/FireBall.fx"));
  writer.AddData("fireball.tga", nBench::SolidTga(0x40C06020u, 64));
  return writer;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

struct ST_QUAD_VERTEX {
  float x, y, z, u, v;
};

// A ball whose sprites live 1,008 sub-steps (16 tiles of 63), one emitted a fixed step along
// a path of 1,000 points over a 40 x 25 grid in front of a camera at the origin.
class CFireBallScene {
 public:
  CFireBallScene() : m_Device(Files(), SCREEN_WIDTH, SCREEN_HEIGHT) {
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, static_cast<float>(SCREEN_WIDTH) / SCREEN_HEIGHT, 1.0f, 500.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    NFireBall::ST_FIRE_BALL_PARAMETERS p;
    p.m_nTexPerLine = 4;
    p.m_nFrameTexLifeTime = 63;
    p.m_fFireFrameSize = 1.2f;
    p.m_fDistBetweenFrames = 1.0f;
    p.m_fSpeed = 30.0f;
    m_pBall = std::make_unique<NFireBall::CFireBall>(p);
    m_pBall->LoadEffect("FireBall", false);
    std::vector<D3DXVECTOR3> path;
    for (int i = 0; i < SPRITES; ++i)
      path.emplace_back(-19.5f + static_cast<float>(i % 40), -12.0f + static_cast<float>(i / 40), 40.0f);
    m_pBall->SetPath(path);
    for (int i = 0; i < SPRITES; ++i) m_pBall->FixedUpdate();
    m_pBall->Update(0.0f);
  }

  int Alive() const { return static_cast<int>(m_pBall->GetActiveFrames().size()); }

  // One frame: the ball's own draw or the batched one; false when a device call failed.
  bool Frame(bool batched) {
    bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0));
    ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
    CSingleton<CCamera>::Instance()->ResetMode();
    if (batched)
      ok = DrawBatched() && ok;
    else
      m_pBall->Render();
    ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
    ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
    std::uint32_t pixel = 0;
    ok = ReadOnePixel(g_pD3DDevice, &pixel) && ok;
    benchmark::DoNotOptimize(pixel);
    return ok;
  }

 private:
  // Every live sprite's two triangles in world coordinates with the tile's coordinates.
  bool DrawBatched() {
    const float s = m_pBall->GetParameters().m_fFireFrameSize * 0.5f;
    const float t = m_pBall->GetTileSize();
    const ST_QUAD_VERTEX corners[4] = {{-s, -s, 0, 0, t}, {-s, s, 0, 0, 0}, {s, -s, 0, t, t}, {s, s, 0, t, 0}};
    m_Vertices.clear();
    for (const NFireBall::CFireBallFrame* frame : m_pBall->GetActiveFrames()) {
      const D3DXMATRIX world = frame->m_mSpin * m_pBall->GetBillboard() * frame->m_mPlacement;
      ST_QUAD_VERTEX placed[4];
      for (int c = 0; c < 4; ++c) {
        D3DXVECTOR3 p(corners[c].x, corners[c].y, corners[c].z), out;
        D3DXVec3TransformCoord(&out, &p, &world);
        placed[c] = {out.x, out.y, out.z, corners[c].u + frame->m_mTile._31, corners[c].v + frame->m_mTile._32};
      }
      for (int c : {0, 1, 2, 1, 3, 2}) m_Vertices.push_back(placed[c]);
    }
    CSingleton<CCamera>::Instance()->Apply3D();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    CEffect* effect = m_pBall->GetEffect();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    bool ok = passes > 0;
    for (UINT pass = 0; pass < passes; ++pass) {
      effect->BeginPass(pass);
      g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
      g_pD3DDevice->SetTransform(D3DTS_TEXTURE0, &identity);
      g_pD3DDevice->SetFVF(NFireBall::CFireBallFrame::VERTEX_FORMAT);
      ok = SUCCEEDED(g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_Vertices.size() / 3),
                                                   m_Vertices.data(), sizeof(ST_QUAD_VERTEX))) &&
           ok;
      effect->EndPass();
    }
    effect->End();
    return ok;
  }

  CBenchDevice m_Device;  // first in, last out
  std::unique_ptr<NFireBall::CFireBall> m_pBall;
  std::vector<ST_QUAD_VERTEX> m_Vertices;
};

void BM_FireBallSpritesOneDrawEach(benchmark::State& state) {
  try {
    CFireBallScene scene;
    if (scene.Alive() != SPRITES) {
      state.SkipWithError(("the ball holds " + std::to_string(scene.Alive()) + " sprites").c_str());
      return;
    }
    // The two pictures first: the batched quads must be the ball's own.
    if (!scene.Frame(false)) {
      state.SkipWithError("a device call of the ball's frame failed");
      return;
    }
    const CBackBufferPixels own = ReadBackBuffer(g_pD3DDevice);
    if (!scene.Frame(true)) {
      state.SkipWithError("a device call of the batched frame failed");
      return;
    }
    const CBackBufferPixels batched = ReadBackBuffer(g_pD3DDevice);
    if (own.m_nWidth != SCREEN_WIDTH || batched.m_Data.size() != own.m_Data.size()) {
      state.SkipWithError("the back buffer cannot be read");
      return;
    }
    long long covered = 0, differing = 0;
    for (std::size_t i = 0; i < own.m_Data.size(); ++i) {
      covered += (own.m_Data[i] & 0x00FFFFFFu) != 0 ? 1 : 0;
      differing += RgbWithin(own.m_Data[i], batched.m_Data[i], 2) ? 0 : 1;
    }
    const bool cornersClear = (own.At(0, 0) & 0xFFFFFF) == 0 && (own.At(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1) & 0xFFFFFF) == 0;
    if (covered < SCREEN_WIDTH * SCREEN_HEIGHT / 10 || !cornersClear) {
      state.SkipWithError(("the trail covers " + std::to_string(covered) + " pixels").c_str());
      return;
    }
    // Edges may round to the other side of a pixel centre.
    if (differing > covered / 100) {
      state.SkipWithError(("the batched picture differs in " + std::to_string(differing) + " pixels").c_str());
      return;
    }

    int failedFrames = 0;
    auto block = [&](bool batchedFrames) {
      double ms = 0.0;
      for (int i = 0; i < FRAMES_PER_BLOCK; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!scene.Frame(batchedFrames)) ++failedFrames;
        if (i != 0) ms += Milliseconds(start);
      }
      return ms;
    };
    double ownMs = 0.0, batchedMs = 0.0;
    for (auto _ : state) {
      const double ms = block(false);
      ownMs += ms;
      batchedMs += block(true);
      state.SetIterationTime(ms / (FRAMES_PER_BLOCK - 1) / 1000.0);
    }
    if (failedFrames != 0) {
      state.SkipWithError((std::to_string(failedFrames) + " frames had failed device calls").c_str());
      return;
    }
    const auto frames = static_cast<double>(state.iterations()) * (FRAMES_PER_BLOCK - 1);
    state.counters["sprites"] = SPRITES;
    state.counters["covered"] = static_cast<double>(covered);
    state.counters["batched_ms"] = batchedMs / frames;
    state.counters["ratio"] = ownMs / batchedMs;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace

BENCHMARK(BM_FireBallSpritesOneDrawEach)->Unit(benchmark::kMillisecond)->UseManualTime();
