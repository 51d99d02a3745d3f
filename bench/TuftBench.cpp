// The grass tufts around the hero, warm, on the offscreen device at 800 x 600: both demo
// layers over a flat meadow full of grass seen from above, every batch visible, so a frame
// draws all 8,640 tufts (9 x 4 x 210 + 9 x 4 x 30), as the game draws them (each layer's
// tufts placed into a vertex buffer, a few draws) and the old way (72 draws placed from the
// effect's constant array). Against them, in turns: one flat draw of the same tufts'
// triangles already in place (same texture, blending and pixels). The run fails when the
// two ways' pictures differ in any bit. Figures: ms per frame of each, the game's way over
// the flat draw (goal: at most 1.5), the draws, tufts per frame, and BuildBatch's time per call, steady and
// when the hero crosses into a new block (goal: at most 0.5 ms). The run fails when a frame
// drew no tuft or the flat draw drew nothing.
// BM_TuftsBattleCamera_Warm: the same meadow from the battle's opening camera (55 units
// from the field's centre, 35 degrees down) with the demo's fade distances (70 and 90), in
// turns with the faded-out tufts left out (as the game draws) and drawn (the old way):
// ms per frame of each, their ratio, and the tufts each draws. The run fails when the two
// pictures differ or no tuft shows.
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Frustum.h"
#include "render/Texture.h"
#include "platform/D3DX9Effect.h"
#include "terrain/GrassMap.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "terrain/MapHeight.h"
#include "tests/support/FakeTerrainHost.h"
#include "tests/support/TempDir.h"
#include "tests/terrain/TerrainTestBytes.h"

namespace {

constexpr int kTuftBenchWidth = 800, kTuftBenchHeight = 600;
constexpr float kTuftBenchExtent = 200.0f;  // the meadow covers -200 .. 200 on both axes
const char* const kTuftBenchNames[2] = {"Grass1Tuft", "Grass2Tuft"};

// The same tufts drawn flat: positions already in the world, faded by a constant.
constexpr const char* kFlatTuftEffect = R"(
texture g_txScene;
float4x4 g_mViewProj;
sampler2D FlatSampler = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; };
technique Flat {
  pass P0 {
    VertexShader = FlatVS; PixelShader = FlatPS;
    ZEnable = True; ZWriteEnable = True; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    AlphaTestEnable = True; AlphaFunc = Greater;
  }
}
vertex_shader FlatVS {
  void main() {
    gl_Position = vec4(iPosition.xyz, 1.0) * g_mViewProj;
    vDiffuse = vec4(1.0, 1.0, 1.0, 0.7);
    vTexCoord0 = iTexCoord0;
  }
}
pixel_shader FlatPS {
  void main() {
    vec4 texel = texture(FlatSampler, vTexCoord0.xy);
    float shade = mix(1.0, 0.6, clamp(vTexCoord0.y, 0.0, 1.0));
    oColor = vec4(texel.rgb * shade, texel.a * vDiffuse.a);
  }
}
)";

std::string TuftBenchLower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

NSFileSystem::CArchiveWriter TuftBenchFiles() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("grasstuft.fx", ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/GrassTuft.fx"));
  writer.AddData("flattuft.fx", kFlatTuftEffect);
  const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
  for (const char* name : kTuftBenchNames) {
    writer.AddData(TuftBenchLower(name) + ".dds", ReadWholeFile(generated + name + ".dds"));
    for (int v = 0; v < 3; ++v) {
      const std::string model = std::string(name) + std::to_string(v) + ".gdl";
      writer.AddData(TuftBenchLower(model), ReadWholeFile(generated + model));
    }
  }
  const auto samples = static_cast<std::uint32_t>(2 * kTuftBenchExtent / 5 + 1);
  CTerrainTestBytes height;
  height.U32(samples).U32(samples).I32(static_cast<std::int32_t>(-kTuftBenchExtent));
  height.I32(static_cast<std::int32_t>(-kTuftBenchExtent));
  for (std::uint32_t i = 0; i < samples * samples; ++i) height.U16(2);
  height.F32(1.0f).F32(0.0f);
  writer.AddData("tuftmeadow.nmph", height.Str());
  return writer;
}

// Everything the frames stand on; released in reverse order.
class CTuftBenchScene {
 public:
  // fadeDistance 0: far enough that no tuft fades away (the flat draw shows them all too).
  explicit CTuftBenchScene(int fadeDistance = 0) : m_Device(TuftBenchFiles(), kTuftBenchWidth, kTuftBenchHeight) {
    CSingleton<CMapHeight>::Instance()->Load("tuftmeadow");
    CBitSetArray& bits = CSingleton<CGrassMap>::Instance()->GetMap();
    bits.Resize(static_cast<std::uint32_t>(2 * kTuftBenchExtent), static_cast<std::uint32_t>(2 * kTuftBenchExtent));
    for (std::uint32_t r = 0; r < bits.GetCount(); ++r)
      for (std::uint32_t c = 0; c < bits.GetBitCount(); ++c) bits.Set(c, r, true);
    m_Host.PlaceHero(0, 2, 0);
    CCamera* camera = CSingleton<CCamera>::Instance();
    if (fadeDistance > 0)
      camera->SetOrbit(D3DXVECTOR3(0, 2, 0), D3DXVECTOR3(-35.0f, 0, 0), 55.0f);
    else
      camera->SetOrbit(D3DXVECTOR3(0, 2, 0), D3DXVECTOR3(-89.9f, 0, 0), 80.0f);
    camera->m_fFov = 60.0f;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 1000.0f;
    camera->m_fAspect = static_cast<float>(kTuftBenchWidth) / kTuftBenchHeight;
    camera->m_bProjectionChanged = true;
    camera->m_bNeedTgHeight = false;
    camera->m_bOnGround = false;
    camera->UpdateNow();
    m_pGrass = std::make_unique<InstancedGrass>();
    for (int layer = 0; layer < 2; ++layer) {
      m_pGrass->SetTuftName(layer, kTuftBenchNames[layer]);
      m_pGrass->SetTuftTexture(layer, std::string(kTuftBenchNames[layer]) + ".dds");
      m_pGrass->SetFadeDistance(layer, fadeDistance > 0 ? fadeDistance + 20 * layer : 400);
    }
    m_pGrass->SetEffectName("GrassTuft");
    m_pGrass->CreateLayers();
    m_pGrass->SetEnabled(true);
  }
  ~CTuftBenchScene() {
    if (m_pFlatVertices != nullptr) m_pFlatVertices->Release();
    if (m_pFlatEffect != nullptr) m_pFlatEffect->Release();
    m_pGrass.reset();
    KillSingleton<CGrassMap>();
    KillSingleton<CMapHeight>();
    KillSingleton<CMO3DManager>();
  }
  CTuftBenchScene(const CTuftBenchScene&) = delete;
  CTuftBenchScene& operator=(const CTuftBenchScene&) = delete;

  InstancedGrass& Grass() { return *m_pGrass; }
  // The hero the tufts gather round: at the meadow's centre until a benchmark moves him.
  CFakeTerrainHost& Host() { return m_Host; }

  // Tufts the last frame drew: the counts of the visible batches.
  int DrawnTufts() const {
    int tufts = 0;
    for (int layer = 0; layer < 2; ++layer) {
      const GrassObject* grass = m_pGrass->GetLayer(layer);
      for (int b = 0; b < 9; ++b)
        for (int q = 0; q < 4 && grass->IsBatchVisible(b); ++q) tufts += grass->GetQuarterCount(b, q);
    }
    return tufts;
  }
  int FlatTriangles() const { return m_nFlatTriangles; }
  // Tufts the last frame's draws covered.
  int CoveredTufts() const {
    int tufts = 0;
    for (int layer = 0; layer < 2; ++layer) {
      const GrassObject* grass = m_pGrass->GetLayer(layer);
      for (int b = 0; b < 9; ++b)
        for (int q = 0; q < 4 && grass->IsBatchVisible(b); ++q)
          tufts += grass->GetSkipFadedOut() ? grass->GetQuarterDrawCount(b, q) : grass->GetQuarterCount(b, q);
    }
    return tufts;
  }
  void SetSkipFadedOut(bool skip) {
    for (int layer = 0; layer < 2; ++layer) m_pGrass->GetLayer(layer)->SetSkipFadedOut(skip);
  }

  // The drawn tufts as one list of triangles in the world (after a frame placed them).
  bool BuildFlat() {
    std::vector<float> vertices;
    for (int layer = 0; layer < 2; ++layer) {
      const std::string model = std::string(kTuftBenchNames[layer]) + "0";
      CGdlModel* tuft = CSingleton<CMO3DManager>::Instance()->Get(model, GrassObject::TUFT_LOAD_FLAGS);
      const ST_BASE_MESH* mesh = tuft->m_Nodes[0]->m_pMesh.get();
      const std::vector<std::uint16_t>& indices = mesh->m_IndexBuffers[0].m_Indices;
      const GrassObject* grass = m_pGrass->GetLayer(layer);
      const int quarter = grass->GetCountX() * grass->GetCountZ();
      for (int b = 0; b < 9; ++b) {
        if (!grass->IsBatchVisible(b)) continue;
        for (int q = 0; q < 4; ++q) {
          for (int i = 0; i < grass->GetQuarterCount(b, q); ++i) {
            const D3DXVECTOR3& at = grass->GetWorldPositions(b)[static_cast<std::size_t>(q * quarter + i)];
            for (std::uint16_t index : indices) {
              float v[8];
              std::memcpy(v, mesh->m_Vertices.data() + std::size_t{index} * 32, sizeof v);
              vertices.insert(vertices.end(), {v[0] * GrassObject::TUFT_SCALE + at.x, v[1] * GrassObject::TUFT_SCALE + at.y,
                                               v[2] * GrassObject::TUFT_SCALE + at.z, v[3], v[4], v[5], v[6], v[7]});
            }
          }
        }
      }
      CSingleton<CMO3DManager>::Instance()->Release(model);
    }
    m_nFlatTriangles = static_cast<int>(vertices.size() / 24);
    const auto bytes = static_cast<UINT>(vertices.size() * sizeof(float));
    void* out = nullptr;
    if (FAILED(g_pD3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &m_pFlatVertices,
                                                nullptr)) ||
        FAILED(m_pFlatVertices->Lock(0, 0, &out, 0)))
      return false;
    std::memcpy(out, vertices.data(), bytes);
    m_pFlatVertices->Unlock();
    const std::string text = kFlatTuftEffect;
    if (FAILED(D3DXCreateEffect(g_pD3DDevice, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                                &m_pFlatEffect, nullptr)))
      return false;
    m_pFlatTexture = std::make_unique<CTexture>("Grass1Tuft.dds", 0);
    m_pFlatEffect->SetTexture("g_txScene", m_pFlatTexture->GetD3DTexture());
    return m_nFlatTriangles > 0;
  }

  void BeginFrame() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF402010u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    CSingleton<CCamera>::Instance()->Apply3D();
  }
  void DrawFlat() {
    CCamera* camera = CSingleton<CCamera>::Instance();
    const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
    m_pFlatEffect->SetTechnique("Flat");
    m_pFlatEffect->SetMatrix("g_mViewProj", &viewProjection);
    UINT passes = 0;
    m_pFlatEffect->Begin(&passes, 0);
    m_pFlatEffect->BeginPass(0);
    g_pD3DDevice->SetFVF(0x112);
    g_pD3DDevice->SetStreamSource(0, m_pFlatVertices, 0, 32);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(m_nFlatTriangles));
    m_pFlatEffect->EndPass();
    m_pFlatEffect->End();
  }
  // Ends the frame and waits for it; the number of grass-green pixels when asked.
  int EndFrame(bool count) {
    g_pD3DDevice->EndScene();
    std::uint32_t pixel = 0;
    ReadOnePixel(g_pD3DDevice, &pixel);
    if (!count) return 0;
    const CBackBufferPixels all = ReadBackBuffer(g_pD3DDevice);
    int green = 0;
    for (std::uint32_t c : all.m_Data) {
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      green += g > r + 10 && g > b + 30 ? 1 : 0;
    }
    return green;
  }

 private:
  CBenchDevice m_Device;
  CFakeTerrainHost m_Host;
  std::unique_ptr<InstancedGrass> m_pGrass;
  IDirect3DVertexBuffer9* m_pFlatVertices = nullptr;
  ID3DXEffect* m_pFlatEffect = nullptr;
  std::unique_ptr<CTexture> m_pFlatTexture;
  int m_nFlatTriangles = 0;
};

void BM_TuftsAgainstOneFlatDraw_Warm(benchmark::State& state) {
  CTuftBenchScene scene;
  scene.BeginFrame();
  scene.Grass().Render();
  if (scene.EndFrame(true) == 0 || scene.DrawnTufts() == 0) {
    state.SkipWithError("the tufts drew nothing");
    return;
  }
  if (!scene.BuildFlat()) {
    state.SkipWithError("the flat tufts could not be made");
    return;
  }
  const auto tuftFrame = [&scene](bool placed) {
    scene.Grass().SetPlacedDraws(placed);
    scene.BeginFrame();
    scene.Grass().Render();
    scene.EndFrame(false);
  };
  std::vector<double> tuftTimes, quarterTimes, flatTimes;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    tuftFrame(true);
    const auto placed = std::chrono::steady_clock::now();
    tuftFrame(false);
    const auto middle = std::chrono::steady_clock::now();
    scene.BeginFrame();
    scene.DrawFlat();
    scene.EndFrame(false);
    const auto end = std::chrono::steady_clock::now();
    tuftTimes.push_back(std::chrono::duration<double, std::milli>(placed - start).count());
    quarterTimes.push_back(std::chrono::duration<double, std::milli>(middle - placed).count());
    flatTimes.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
  }
  tuftFrame(false);
  const CBackBufferPixels perQuarter = ReadBackBuffer(g_pD3DDevice);
  tuftFrame(true);
  if (ReadBackBuffer(g_pD3DDevice).m_Data != perQuarter.m_Data) {
    state.SkipWithError("the placed tufts' picture differs from the draw per quarter's");
    return;
  }
  int draws = 0;
  for (int layer = 0; layer < 2; ++layer) draws += scene.Grass().GetLayer(layer)->GetPlacedDrawCount();
  scene.BeginFrame();
  scene.DrawFlat();
  if (scene.EndFrame(true) == 0) state.SkipWithError("the flat draw drew nothing");
  const double tufts = nBench::Median(tuftTimes), flat = nBench::Median(flatTimes);
  state.counters["tufts_per_frame"] = scene.DrawnTufts();
  state.counters["triangles"] = scene.FlatTriangles();
  state.counters["ms_tufts"] = tufts;
  state.counters["ms_tufts_per_quarter"] = nBench::Median(quarterTimes);
  state.counters["draws"] = draws;
  state.counters["ms_flat"] = flat;
  state.counters["ratio"] = tufts / std::max(flat, 1e-9);
}
BENCHMARK(BM_TuftsAgainstOneFlatDraw_Warm)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_TuftBuildBatch_Warm(benchmark::State& state) {
  CTuftBenchScene scene;
  GrassObject* layer = scene.Grass().GetLayer(0);
  std::vector<double> steady, placing;
  float x = 0;
  for (auto _ : state) {
    // A new block each round (the block is 20 wide): batch 0 places all nine.
    x = x > 100 ? -100 : x + 25;
    scene.Host().PlaceHero(x, 2, 0);
    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < 9; ++b) layer->BuildBatch(b, true);
    auto end = std::chrono::steady_clock::now();
    placing.push_back(std::chrono::duration<double, std::milli>(end - start).count() / 9);
    start = std::chrono::steady_clock::now();
    for (int b = 0; b < 9; ++b) layer->BuildBatch(b, true);
    end = std::chrono::steady_clock::now();
    steady.push_back(std::chrono::duration<double, std::milli>(end - start).count() / 9);
    if (layer->GetQuarterCount(0, 0) != 210) {
      state.SkipWithError("the meadow's tufts were not placed");
      return;
    }
  }
  state.counters["ms_per_BuildBatch"] = nBench::Median(steady);
  state.counters["ms_per_BuildBatch_placing"] = nBench::Median(placing);
  state.counters["placements"] = layer->GetPlacementCount();
}
BENCHMARK(BM_TuftBuildBatch_Warm)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_TuftsBattleCamera_Warm(benchmark::State& state) {
  CTuftBenchScene scene(70);
  const auto frame = [&scene](bool skip) {
    scene.SetSkipFadedOut(skip);
    scene.BeginFrame();
    scene.Grass().Render();
    scene.EndFrame(false);
  };
  std::vector<double> seenTimes, allTimes;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame(true);
    const auto middle = std::chrono::steady_clock::now();
    frame(false);
    const auto end = std::chrono::steady_clock::now();
    seenTimes.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
    allTimes.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
  }
  // The last turn drew every tuft.
  const int allTufts = scene.CoveredTufts();
  const CBackBufferPixels all = ReadBackBuffer(g_pD3DDevice);
  scene.SetSkipFadedOut(true);
  scene.BeginFrame();
  scene.Grass().Render();
  const int green = scene.EndFrame(true);
  const int seenTufts = scene.CoveredTufts();
  if (ReadBackBuffer(g_pD3DDevice).m_Data != all.m_Data)
    state.SkipWithError("leaving the faded-out tufts out changed the picture");
  if (green == 0) state.SkipWithError("no tuft shows");
  const double seenMs = nBench::Median(seenTimes), allMs = nBench::Median(allTimes);
  state.counters["ms_seen_tufts"] = seenMs;
  state.counters["ms_all_tufts"] = allMs;
  state.counters["ratio"] = seenMs / std::max(allMs, 1e-9);
  state.counters["tufts_seen"] = seenTufts;
  state.counters["tufts_all"] = allTufts;
}
BENCHMARK(BM_TuftsBattleCamera_Warm)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
