// Skinned units against static meshes, offscreen at 800 x 600: 100 skinned units of 1,000
// output vertices and 20 bones, each posed on the CPU and drawn every frame, against 100
// static models of the same vertices and triangles drawn every frame; and the skinning
// alone (100 poses without drawing). Every frame ends by reading one back-buffer pixel
// (which waits for the frame); at the end the whole back buffer is read back and the units
// must cover their part of the screen, or the run fails.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "core/ArchiveWriter.h"
#include "core/FileSystemArchive.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/MO3DManager.h"
#include "mesh/MeshObject3D.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkeletonMeshSubObject.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/SkinTrack.h"
#include "render/Camera.h"
#include "tools/model/write/GdlWriter.h"
#include "tools/model/write/SkaWriter.h"
#include "tools/model/write/SkmWriter.h"

namespace {

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int UNITS = 100;
constexpr int BONES = 20;        // rings, bottom to top
constexpr int RING_POINTS = 50;  // points (and output vertices) per ring
constexpr int FRAMES = 32;
constexpr float RING_STEP = 0.2f;  // height between rings
constexpr float RADIUS = 0.5f;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF000000u;
// Each unit covers about 12 x 45 pixels; three quarters of that for all units must show.
constexpr int MIN_COVERED_PIXELS = UNITS * 12 * 45 * 3 / 4;

constexpr const char* kEffect = R"(
technique Unit {
  pass P0 {
    ZEnable = True; ZWriteEnable = True; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;
    ColorOp[1] = Disable; AlphaOp[1] = Disable; Texture[0] = NULL;
  }
}
)";

// Output vertex (ring r, point c): odd points of the upper rings blend with the ring below.
bool Blended(int r, int c) { return r > 0 && c % 2 == 1; }

// The output index of every (ring, point): one-bone records first, then two-bone ones.
std::vector<std::uint16_t> OutputIndices() {
  std::vector<std::uint16_t> index(BONES * RING_POINTS);
  int next = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < BONES; ++r)
      for (int c = 0; c < RING_POINTS; ++c)
        if (Blended(r, c) == (pass == 1)) index[r * RING_POINTS + c] = static_cast<std::uint16_t>(next++);
  return index;
}

std::vector<std::uint16_t> Triangles(const std::vector<std::uint16_t>& index) {
  std::vector<std::uint16_t> triangles;
  for (int r = 0; r + 1 < BONES; ++r)
    for (int c = 0; c < RING_POINTS; ++c) {
      const int c1 = (c + 1) % RING_POINTS;
      const auto at = [&](int ring, int point) { return index[ring * RING_POINTS + point]; };
      for (std::uint16_t i : {at(r, c), at(r, c1), at(r + 1, c), at(r, c1), at(r + 1, c1), at(r + 1, c)})
        triangles.push_back(i);
    }
  return triangles;
}

nModelWrite::ST_SKM_VEC3 RingPoint(int c, float y) {
  const float a = 6.2831853f * static_cast<float>(c) / RING_POINTS;
  return {RADIUS * std::cos(a), y, RADIUS * std::sin(a)};
}

// A column of rings, each ring one bone's points in bone space (y = 0).
std::string UnitSkm() {
  nModelWrite::ST_SKM_SKELETON s;
  s.name = "unit";
  for (int r = 0; r < BONES; ++r) {
    for (int c = 0; c < RING_POINTS; ++c) {
      s.points.push_back(RingPoint(c, 0.0f));
      s.normals.push_back({s.points.back().x * 2, 0, s.points.back().z * 2});
    }
    s.boneRanges.push_back({r * RING_POINTS, (r + 1) * RING_POINTS});
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < BONES; ++r)
      for (int c = 0; c < RING_POINTS; ++c) {
        if (Blended(r, c) != (pass == 1)) continue;
        const auto point = static_cast<std::uint16_t>(r * RING_POINTS + c);
        if (pass == 0)
          s.oneBone.push_back(point);
        else
          s.twoBones.push_back({{point, static_cast<std::uint16_t>(point - RING_POINTS)}, {0.75f, 0.25f}});
        s.uv.push_back({static_cast<float>(c) / RING_POINTS, static_cast<float>(r) / BONES});
      }
  s.indices = Triangles(OutputIndices());
  s.materials.resize(1);
  nModelWrite::ST_SKM_FILE file;
  file.skeletons.push_back(s);
  file.box = nModelWrite::MakeSkmBox({-RADIUS, 0, -RADIUS}, {RADIUS, BONES * RING_STEP, RADIUS});
  const std::vector<std::uint8_t> bytes = nModelWrite::WriteSkm(file);
  return std::string(bytes.begin(), bytes.end());
}

// Each ring sways about y, the sway running up the column from frame to frame.
std::string UnitSka() {
  nModelWrite::ST_SKA_TRACK track;
  track.keysPerFrame = BONES;
  track.frameCount = FRAMES;
  for (int f = 0; f < FRAMES; ++f)
    for (int b = 0; b < BONES; ++b) {
      nModelWrite::ST_SKA_KEY key;
      key.yaw = 0.4f * std::sin(6.2831853f * static_cast<float>(f) / FRAMES + 0.3f * static_cast<float>(b));
      key.x = 0.1f * std::sin(0.5f * static_cast<float>(b + f));
      key.y = static_cast<float>(b) * RING_STEP;
      track.keys.push_back(key);
    }
  nModelWrite::ST_SKA_FILE file;
  file.tracks.push_back(track);
  const std::vector<std::uint8_t> bytes = nModelWrite::WriteSka(file);
  return std::string(bytes.begin(), bytes.end());
}

// The same column at rest as a static model: the same vertices and triangles.
std::string UnitGdl() {
  nModelWrite::ST_GDL_NODE_DESC node;
  node.m_sName = "unit";
  const std::vector<std::uint16_t> index = OutputIndices();
  node.m_Vertices.resize(BONES * RING_POINTS);
  for (int r = 0; r < BONES; ++r)
    for (int c = 0; c < RING_POINTS; ++c) {
      const nModelWrite::ST_SKM_VEC3 p = RingPoint(c, static_cast<float>(r) * RING_STEP);
      nModelWrite::ST_GDL_STATIC_VERTEX& v = node.m_Vertices[index[r * RING_POINTS + c]];
      v.m_Position[0] = p.x;
      v.m_Position[1] = p.y;
      v.m_Position[2] = p.z;
    }
  node.m_IndexBuffers = {Triangles(index)};
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = static_cast<std::int32_t>(node.m_IndexBuffers[0].size() / 3);
  node.m_Groups = {{material}};
  nModelWrite::ST_GDL_MODEL_DESC model;
  model.m_Nodes = {node};
  const float min[3] = {-RADIUS, 0, -RADIUS}, max[3] = {RADIUS, BONES * RING_STEP, RADIUS};
  nModelWrite::SetBoxFromBounds(model, min, max);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("unit.fx", kEffect);
  writer.AddData("unit0.skm", UnitSkm());
  writer.AddData("unit.ska", UnitSka());
  writer.AddData("unit.gdl", UnitGdl());
  return writer;
}

// Unit i stands in a 10 x 10 grid 25 units ahead of the eye.
D3DXVECTOR3 Place(int i) {
  return D3DXVECTOR3(-29.0f + 6.4f * static_cast<float>(i % 10), -21.0f + 4.4f * static_cast<float>(i / 10), 25.0f);
}

class CSkinBenchScene {
 public:
  CSkinBenchScene() : m_Device(Files(), SCREEN_WIDTH, SCREEN_HEIGHT) {
    new fs::FileSystemArchive;
    FrameMeshCalc::Create();
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, static_cast<float>(SCREEN_WIDTH) / SCREEN_HEIGHT, 1.0f, 100.0f);
    CSingleton<CCamera>::Instance()->SetViewMatrix(view);
    CSingleton<CCamera>::Instance()->SetProjectionMatrix(projection);
  }
  ~CSkinBenchScene() {
    m_Skinned.clear();
    m_Static.clear();
    KillSingleton<CMO3DManager>();
    KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
    FrameMeshCalc::Destroy();
    delete fs::FileSystemArchive::Instance();
  }
  CSkinBenchScene(const CSkinBenchScene&) = delete;
  CSkinBenchScene& operator=(const CSkinBenchScene&) = delete;

  void MakeSkinned() {
    for (int i = 0; i < UNITS; ++i) {
      auto unit = std::make_unique<SkinMeshObject>("unit.skm;1;unit.ska", "unit");
      unit->SetPosition(Place(i));
      unit->m_nCurrentFrame = i % FRAMES;
      unit->UpdateNow();
      m_Skinned.push_back(std::move(unit));
    }
  }
  void MakeStatic() {
    for (int i = 0; i < UNITS; ++i) {
      auto unit = std::make_unique<CMeshObject3D>("unit", "unit", 1);
      unit->SetPosition(Place(i));
      unit->UpdateNow();
      m_Static.push_back(std::move(unit));
    }
  }

  // One frame of every unit: the skinned ones step their animation first.
  bool Frame() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
    if (FAILED(g_pD3DDevice->BeginScene())) return false;
    CSingleton<CCamera>::Instance()->ResetMode();
    for (auto& unit : m_Skinned) {
      unit->FixedUpdate();
      unit->DrawWithEffect(0);
    }
    for (auto& unit : m_Static) unit->DrawWithEffect(0);
    g_pD3DDevice->EndScene();
    std::uint32_t pixel = 0;
    const bool read = ReadOnePixel(g_pD3DDevice, &pixel);
    benchmark::DoNotOptimize(pixel);
    return read;
  }

  // The pixels the last frame covered.
  static int CoveredPixels() {
    const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
    int covered = 0;
    for (std::uint32_t p : shot.m_Data) covered += (p & 0x00FFFFFFu) != (CLEAR_COLOUR & 0x00FFFFFFu) ? 1 : 0;
    return covered;
  }

  NSkinAnimation::CSkeletonMeshSubObject* SkinnedPart() const {
    return dynamic_cast<NSkinAnimation::CSkeletonMeshSubObject*>(
        m_Skinned.front()->GetLevelMeshes()[0]->GetSubObject(0));
  }
  const NSkinAnimation::SkinTrackList& Tracks() const { return m_Skinned.front()->GetTrack()->GetTracks(); }

 private:
  CBenchDevice m_Device;
  std::vector<std::unique_ptr<SkinMeshObject>> m_Skinned;
  std::vector<std::unique_ptr<CMeshObject3D>> m_Static;
};

void RunFrames(benchmark::State& state, CSkinBenchScene& scene) {
  for (auto _ : state) {
    if (!scene.Frame()) {
      state.SkipWithError("a frame could not be drawn or read");
      return;
    }
  }
  const int covered = CSkinBenchScene::CoveredPixels();
  if (covered < MIN_COVERED_PIXELS) {
    state.SkipWithError(("the units covered only " + std::to_string(covered) + " pixels").c_str());
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["covered"] = covered;
}

void BM_SkinnedUnitsFrame(benchmark::State& state) {
  CSkinBenchScene scene;
  scene.MakeSkinned();
  RunFrames(state, scene);
}
BENCHMARK(BM_SkinnedUnitsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaticUnitsFrame(benchmark::State& state) {
  CSkinBenchScene scene;
  scene.MakeStatic();
  RunFrames(state, scene);
}
BENCHMARK(BM_StaticUnitsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU share: 100 poses of the unit at successive frames, nothing drawn.
void BM_SkinningOnly(benchmark::State& state) {
  CSkinBenchScene scene;
  scene.MakeSkinned();
  NSkinAnimation::CSkeletonMeshSubObject* part = scene.SkinnedPart();
  if (part == nullptr || part->GetOutput().size() != BONES * RING_POINTS) {
    state.SkipWithError("the unit has not the expected vertices");
    return;
  }
  int frame = 0;
  std::int64_t posed = 0;
  for (auto _ : state) {
    for (int i = 0; i < UNITS; ++i) {
      posed += part->Skin(scene.Tracks(), frame) ? 1 : 0;
      frame = (frame + 1) % FRAMES;
    }
    benchmark::DoNotOptimize(part->GetOutput().data());
  }
  if (posed != state.iterations() * UNITS) {
    state.SkipWithError("a pose was refused");
    return;
  }
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(posed) * BONES * RING_POINTS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinningOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
