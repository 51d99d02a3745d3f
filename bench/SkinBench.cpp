// Skinned units against static meshes, offscreen at 800 x 600: skinned units of 1,000 output
// vertices and 20 bones, each posed on the CPU and drawn every frame, against static models of
// the same vertices and triangles (25 and 100 of them: the frame time must grow with the units,
// not step up past some count); the skinning alone (100 poses without drawing); and a battle:
// 30 skinned creatures of the demo creatures' size (16 bones, some 580 vertices) as a battle
// camera shows them. Every frame is presented, every unit's draw must reach GL, and after the
// timed frames one more is read back whole: every unit must cover its own part of the screen,
// or the run fails. The ratios the goals name are counters, each from frames drawn in turn
// in one benchmark: "x25" (100 static units against 25 of them) and "xstatic" (100 skinned
// units against 100 static ones).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "platform/GLDevice.h"
#include "render/Camera.h"
#include "tools/model/write/GdlWriter.h"
#include "tools/model/write/SkaWriter.h"
#include "tools/model/write/SkmWriter.h"

namespace {

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int FRAMES = 32;
constexpr std::uint32_t CLEAR_COLOUR = 0xFF000000u;
// The share of the pixels inside each unit's outline (its column's axis plane projected)
// that must be covered.
constexpr double MIN_UNIT_COVERAGE = 0.8;

// A column of rings, each ring one bone; and where the columns stand: a grid of `columns`
// across and `rows` up, `spacing` apart, `distance` ahead of the eye.
struct ST_UNIT_SHAPE {
  const char* name;
  int bones;       // rings, bottom to top
  int ringPoints;  // points (and output vertices) per ring
  float ringStep;  // height between rings
  float radius;
  int columns, rows;
  float spacingX, spacingY, distance;
};
// The benchmark's unit: 1,000 vertices, 20 bones, in a 10 x 10 grid.
constexpr ST_UNIT_SHAPE UNIT = {"unit", 20, 50, 0.2f, 0.5f, 10, 10, 6.4f, 4.4f, 25.0f};
// A demo creature's size (the wolf: 16 bones, 560 vertices) at a battle's distance: 6 x 5.
constexpr ST_UNIT_SHAPE CREATURE = {"creature", 16, 36, 0.2f, 0.6f, 6, 5, 2.6f, 3.6f, 10.0f};
constexpr int BATTLE_CREATURES = 30;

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
std::vector<std::uint16_t> OutputIndices(const ST_UNIT_SHAPE& u) {
  std::vector<std::uint16_t> index(static_cast<std::size_t>(u.bones * u.ringPoints));
  int next = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < u.bones; ++r)
      for (int c = 0; c < u.ringPoints; ++c)
        if (Blended(r, c) == (pass == 1)) index[r * u.ringPoints + c] = static_cast<std::uint16_t>(next++);
  return index;
}

std::vector<std::uint16_t> Triangles(const ST_UNIT_SHAPE& u, const std::vector<std::uint16_t>& index) {
  std::vector<std::uint16_t> triangles;
  for (int r = 0; r + 1 < u.bones; ++r)
    for (int c = 0; c < u.ringPoints; ++c) {
      const int c1 = (c + 1) % u.ringPoints;
      const auto at = [&](int ring, int point) { return index[ring * u.ringPoints + point]; };
      for (std::uint16_t i : {at(r, c), at(r, c1), at(r + 1, c), at(r, c1), at(r + 1, c1), at(r + 1, c)})
        triangles.push_back(i);
    }
  return triangles;
}

nModelWrite::ST_SKM_VEC3 RingPoint(const ST_UNIT_SHAPE& u, int c, float y) {
  const float a = 6.2831853f * static_cast<float>(c) / static_cast<float>(u.ringPoints);
  return {u.radius * std::cos(a), y, u.radius * std::sin(a)};
}

float Height(const ST_UNIT_SHAPE& u) { return static_cast<float>(u.bones) * u.ringStep; }

// Each ring's points in bone space (y = 0).
std::string UnitSkm(const ST_UNIT_SHAPE& u) {
  nModelWrite::ST_SKM_SKELETON s;
  s.name = u.name;
  for (int r = 0; r < u.bones; ++r) {
    for (int c = 0; c < u.ringPoints; ++c) {
      s.points.push_back(RingPoint(u, c, 0.0f));
      s.normals.push_back({s.points.back().x * 2, 0, s.points.back().z * 2});
    }
    s.boneRanges.push_back({r * u.ringPoints, (r + 1) * u.ringPoints});
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < u.bones; ++r)
      for (int c = 0; c < u.ringPoints; ++c) {
        if (Blended(r, c) != (pass == 1)) continue;
        const auto point = static_cast<std::uint16_t>(r * u.ringPoints + c);
        if (pass == 0)
          s.oneBone.push_back(point);
        else
          s.twoBones.push_back({{point, static_cast<std::uint16_t>(point - u.ringPoints)}, {0.75f, 0.25f}});
        s.uv.push_back({static_cast<float>(c) / static_cast<float>(u.ringPoints),
                        static_cast<float>(r) / static_cast<float>(u.bones)});
      }
  s.indices = Triangles(u, OutputIndices(u));
  s.materials.resize(1);
  nModelWrite::ST_SKM_FILE file;
  file.skeletons.push_back(s);
  file.box = nModelWrite::MakeSkmBox({-u.radius, 0, -u.radius}, {u.radius, Height(u), u.radius});
  const std::vector<std::uint8_t> bytes = nModelWrite::WriteSkm(file);
  return std::string(bytes.begin(), bytes.end());
}

// Each ring sways about y, the sway running up the column from frame to frame.
std::string UnitSka(const ST_UNIT_SHAPE& u) {
  nModelWrite::ST_SKA_TRACK track;
  track.keysPerFrame = u.bones;
  track.frameCount = FRAMES;
  for (int f = 0; f < FRAMES; ++f)
    for (int b = 0; b < u.bones; ++b) {
      nModelWrite::ST_SKA_KEY key;
      key.yaw = 0.4f * std::sin(6.2831853f * static_cast<float>(f) / FRAMES + 0.3f * static_cast<float>(b));
      key.x = 0.1f * std::sin(0.5f * static_cast<float>(b + f));
      key.y = static_cast<float>(b) * u.ringStep;
      track.keys.push_back(key);
    }
  nModelWrite::ST_SKA_FILE file;
  file.tracks.push_back(track);
  const std::vector<std::uint8_t> bytes = nModelWrite::WriteSka(file);
  return std::string(bytes.begin(), bytes.end());
}

// The same column at rest as a static model: the same vertices and triangles.
std::string UnitGdl(const ST_UNIT_SHAPE& u) {
  nModelWrite::ST_GDL_NODE_DESC node;
  node.m_sName = u.name;
  const std::vector<std::uint16_t> index = OutputIndices(u);
  node.m_Vertices.resize(static_cast<std::size_t>(u.bones * u.ringPoints));
  for (int r = 0; r < u.bones; ++r)
    for (int c = 0; c < u.ringPoints; ++c) {
      const nModelWrite::ST_SKM_VEC3 p = RingPoint(u, c, static_cast<float>(r) * u.ringStep);
      nModelWrite::ST_GDL_STATIC_VERTEX& v = node.m_Vertices[index[r * u.ringPoints + c]];
      v.m_Position[0] = p.x;
      v.m_Position[1] = p.y;
      v.m_Position[2] = p.z;
    }
  node.m_IndexBuffers = {Triangles(u, index)};
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = static_cast<std::int32_t>(node.m_IndexBuffers[0].size() / 3);
  node.m_Groups = {{material}};
  nModelWrite::ST_GDL_MODEL_DESC model;
  model.m_Nodes = {node};
  const float min[3] = {-u.radius, 0, -u.radius}, max[3] = {u.radius, Height(u), u.radius};
  nModelWrite::SetBoxFromBounds(model, min, max);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

NSFileSystem::CArchiveWriter Files() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("unit.fx", kEffect);
  writer.AddData("creature.fx", kEffect);
  for (const ST_UNIT_SHAPE* u : {&UNIT, &CREATURE}) {
    const std::string name = u->name;
    writer.AddData(name + "0.skm", UnitSkm(*u));
    writer.AddData(name + ".ska", UnitSka(*u));
    writer.AddData(name + ".gdl", UnitGdl(*u));
  }
  return writer;
}

// Unit i of the shape's grid.
D3DXVECTOR3 Place(const ST_UNIT_SHAPE& u, int i) {
  const float x0 = -0.5f * u.spacingX * static_cast<float>(u.columns - 1);
  const float y0 = -0.5f * u.spacingY * static_cast<float>(u.rows - 1) - 0.5f * Height(u);
  return D3DXVECTOR3(x0 + u.spacingX * static_cast<float>(i % u.columns),
                     y0 + u.spacingY * static_cast<float>(i / u.columns), u.distance);
}

// The screen rectangle (left, top, right, bottom) of a unit's axis plane: its column's
// width and height at the distance of its axis.
RECT Outline(const ST_UNIT_SHAPE& u, const D3DXVECTOR3& at, const D3DXMATRIX& projection) {
  D3DXVECTOR3 low(at.x - u.radius, at.y, at.z), high(at.x + u.radius, at.y + Height(u) - u.ringStep, at.z);
  D3DXVECTOR3 a, b;
  D3DXVec3TransformCoord(&a, &low, &projection);
  D3DXVec3TransformCoord(&b, &high, &projection);
  const auto sx = [](float x) { return static_cast<LONG>(std::lround((x + 1.0f) * 0.5f * SCREEN_WIDTH)); };
  const auto sy = [](float y) { return static_cast<LONG>(std::lround((1.0f - y) * 0.5f * SCREEN_HEIGHT)); };
  return RECT{sx(a.x), sy(b.y), sx(b.x), sy(a.y)};
}

class CSkinBenchScene {
 public:
  explicit CSkinBenchScene(const ST_UNIT_SHAPE& shape) : m_Shape(shape), m_Device(Files(), SCREEN_WIDTH, SCREEN_HEIGHT) {
    new fs::FileSystemArchive;
    FrameMeshCalc::Create();
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&m_Projection, 1.5707964f, static_cast<float>(SCREEN_WIDTH) / SCREEN_HEIGHT, 1.0f,
                               100.0f);
    CSingleton<CCamera>::Instance()->SetViewMatrix(view);
    CSingleton<CCamera>::Instance()->SetProjectionMatrix(m_Projection);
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

  void MakeSkinned(int count) {
    const std::string name = m_Shape.name;
    for (int i = 0; i < count; ++i) {
      auto unit = std::make_unique<SkinMeshObject>(name + ".skm;1;" + name + ".ska", name);
      unit->SetPosition(Place(m_Shape, i));
      unit->m_nCurrentFrame = i % FRAMES;
      unit->UpdateNow();
      m_Skinned.push_back(std::move(unit));
    }
  }
  void MakeStatic(int count) {
    for (int i = 0; i < count; ++i) {
      auto unit = std::make_unique<CMeshObject3D>(m_Shape.name, m_Shape.name, 1);
      unit->SetPosition(Place(m_Shape, i));
      unit->UpdateNow();
      m_Static.push_back(std::move(unit));
    }
  }

  // One frame of the first `skinned` skinned units (each stepping its animation first) and the
  // first `still` static ones, ended by a read of one pixel (which waits for the frame) and,
  // unless `present` is false, presented. Empty when all went well, else what failed.
  std::string Frame(std::size_t skinned, std::size_t still, bool present = true) {
    if (FAILED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0)))
      return "the clear failed";
    if (FAILED(g_pD3DDevice->BeginScene())) return "the scene could not begin";
    CSingleton<CCamera>::Instance()->ResetMode();
    std::string failed;
    for (std::size_t i = 0; i < std::min(skinned, m_Skinned.size()); ++i) {
      m_Skinned[i]->FixedUpdate();
      if (!Drawn([&] { m_Skinned[i]->DrawWithEffect(0); })) failed = "a skinned unit's draw did not reach GL";
    }
    for (std::size_t i = 0; i < std::min(still, m_Static.size()); ++i)
      if (!Drawn([&] { m_Static[i]->DrawWithEffect(0); })) failed = "a static unit's draw did not reach GL";
    if (FAILED(g_pD3DDevice->EndScene())) return "the scene could not end";
    if (!failed.empty()) return failed;
    std::uint32_t pixel = 0;
    if (!ReadOnePixel(g_pD3DDevice, &pixel)) return "the frame could not be read";
    benchmark::DoNotOptimize(pixel);
    if (present && FAILED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr))) return "the present failed";
    return {};
  }

  // Draws one more frame of those units and reads it back whole: empty when every unit
  // drawn covers its outline, else which did not. *covered: the covered pixels of all outlines.
  std::string CheckCoverage(std::size_t skinned, std::size_t still, int* covered) {
    *covered = 0;
    std::string failed = Frame(skinned, still, false);
    if (!failed.empty()) return failed;
    const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
    if (shot.m_nWidth != SCREEN_WIDTH || shot.m_nHeight != SCREEN_HEIGHT) return "the back buffer could not be read";
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    const int units = static_cast<int>(std::max(std::min(skinned, m_Skinned.size()), std::min(still, m_Static.size())));
    for (int i = 0; i < units; ++i) {
      const RECT r = Outline(m_Shape, Place(m_Shape, i), m_Projection);
      int inside = 0, area = 0;
      for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(SCREEN_HEIGHT, r.bottom); ++y)
        for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(SCREEN_WIDTH, r.right); ++x) {
          ++area;
          inside += (shot.At(x, y) & 0x00FFFFFFu) != (CLEAR_COLOUR & 0x00FFFFFFu) ? 1 : 0;
        }
      *covered += inside;
      if (area == 0 || inside < MIN_UNIT_COVERAGE * area)
        failed = "unit " + std::to_string(i) + " covered " + std::to_string(inside) + " of its " +
                 std::to_string(area) + " pixels";
    }
    return failed;
  }

  NSkinAnimation::CSkeletonMeshSubObject* SkinnedPart() const {
    return dynamic_cast<NSkinAnimation::CSkeletonMeshSubObject*>(
        m_Skinned.front()->GetLevelMeshes()[0]->GetSubObject(0));
  }
  const NSkinAnimation::SkinTrackList& Tracks() const { return m_Skinned.front()->GetTrack()->GetTracks(); }

 private:
  // Whether `draw` issued at least one GL draw.
  template <typename F>
  static bool Drawn(F draw) {
    const GLDevice* gl = GLDevice::Live();
    const std::uint64_t before = gl != nullptr ? gl->GLDrawsIssued() : 0;
    draw();
    return gl != nullptr && gl->GLDrawsIssued() > before;
  }

  const ST_UNIT_SHAPE& m_Shape;
  D3DXMATRIX m_Projection;
  CBenchDevice m_Device;
  std::vector<std::unique_ptr<SkinMeshObject>> m_Skinned;
  std::vector<std::unique_ptr<CMeshObject3D>> m_Static;
};

// The units a frame draws: how many skinned and how many static.
struct ST_FRAME_UNITS {
  std::size_t skinned, still;
};

// Times frames of `timed` units (the benchmark's time) and, when `against` is given, a frame of
// those units after each, timed apart: the counter `ratio` is the one's time over the other's,
// measured side by side. Then checks the coverage of one more frame of each.
void RunFrames(benchmark::State& state, CSkinBenchScene& scene, ST_FRAME_UNITS timed,
               const ST_FRAME_UNITS* against = nullptr, const char* ratio = nullptr) {
  using Clock = std::chrono::steady_clock;
  double timedSeconds = 0, againstSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::string failed = scene.Frame(timed.skinned, timed.still);
    const Clock::time_point end = Clock::now();
    if (failed.empty() && against != nullptr) {
      failed = scene.Frame(against->skinned, against->still);
      againstSeconds += std::chrono::duration<double>(Clock::now() - end).count();
    }
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    timedSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  int covered = 0;
  std::string failed = scene.CheckCoverage(timed.skinned, timed.still, &covered);
  int againstCovered = 0;
  if (failed.empty() && against != nullptr)
    failed = scene.CheckCoverage(against->skinned, against->still, &againstCovered);
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) / std::max(timedSeconds, 1e-9));
  state.counters["covered"] = covered;
  if (against != nullptr && againstSeconds > 0) state.counters[ratio] = timedSeconds / againstSeconds;
}

// Static units; the 100 are also timed against the first 25 of them ("x25").
void BM_StaticUnitsFrame(benchmark::State& state) {
  const auto units = static_cast<std::size_t>(state.range(0));
  CSkinBenchScene scene(UNIT);
  scene.MakeStatic(static_cast<int>(units));
  const ST_FRAME_UNITS quarter{0, units / 4};
  RunFrames(state, scene, {0, units}, units >= 100 ? &quarter : nullptr, "x25");
}
BENCHMARK(BM_StaticUnitsFrame)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Skinned units, timed against as many static ones ("xstatic").
void BM_SkinnedUnitsFrame(benchmark::State& state) {
  const auto units = static_cast<std::size_t>(state.range(0));
  CSkinBenchScene scene(UNIT);
  scene.MakeSkinned(static_cast<int>(units));
  scene.MakeStatic(static_cast<int>(units));
  const ST_FRAME_UNITS still{0, units};
  RunFrames(state, scene, {units, 0}, &still, "xstatic");
}
BENCHMARK(BM_SkinnedUnitsFrame)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// 30 skinned creatures of the demo creatures' size, as a battle shows them.
void BM_BattleCreaturesFrame(benchmark::State& state) {
  CSkinBenchScene scene(CREATURE);
  scene.MakeSkinned(BATTLE_CREATURES);
  RunFrames(state, scene, {BATTLE_CREATURES, 0});
}
BENCHMARK(BM_BattleCreaturesFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// The CPU share: 100 poses of the unit at successive frames, nothing drawn.
void BM_SkinningOnly(benchmark::State& state) {
  constexpr int UNITS = 100;
  CSkinBenchScene scene(UNIT);
  scene.MakeSkinned(1);
  NSkinAnimation::CSkeletonMeshSubObject* part = scene.SkinnedPart();
  if (part == nullptr || part->GetOutput().size() != static_cast<std::size_t>(UNIT.bones * UNIT.ringPoints)) {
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
  state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(posed) * UNIT.bones * UNIT.ringPoints,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinningOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
