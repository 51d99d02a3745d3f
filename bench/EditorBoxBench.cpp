// The world editor's selection boxes: the double-click pick (the cursor ray tested against
// every box, as the editor does over its whole list) with 1,000 and 10,000 boxes in view,
// checked against counts made with the ray-distance test over slightly shrunk and grown
// boxes; the frustum tests alone; and
// 2,000 boxes' edges drawn at 800 x 600 with the editor on, against the same frame with the
// editor off (nothing drawn), with the edge draw calls counted (one per box) and the edges'
// pixels checked.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/Frustum.h"
#include "tests/support/FakeEditorHost.h"

namespace {

constexpr int BOX_SCREEN_WIDTH = 800;
constexpr int BOX_SCREEN_HEIGHT = 600;
constexpr float BOX_SPACING = 3.0f;  // grid step; the boxes are 2 units wide
constexpr int BOX_ROW = 20;          // boxes a row and rows a layer
constexpr float BOX_FIRST_DEPTH = 60.0f;
constexpr float BOX_LAYER_STEP = 4.0f;

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The camera at the origin looking along +z over 800 x 600, its frustum built.
void LookAhead() {
  D3DXMATRIX view, projection;
  D3DXMatrixIdentity(&view);
  D3DXMatrixPerspectiveFovLH(&projection, 0.9f, static_cast<float>(BOX_SCREEN_WIDTH) / BOX_SCREEN_HEIGHT, 1.0f,
                             1000.0f);
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetViewMatrix(view);
  camera->SetProjectionMatrix(projection);
  camera->m_vPosition = D3DXVECTOR3(0, 0, 0);
  CSingleton<CFrustum>::Instance()->Build(view * projection);
}

// `count` boxes of side 2 on a grid of 20 x 20 a layer, layers 4 units apart from z = 60.
std::vector<std::unique_ptr<DrawableBBox>> MakeBoxes(int count, float grow = 0.0f) {
  std::vector<std::unique_ptr<DrawableBBox>> boxes;
  for (int i = 0; i < count; ++i) {
    const float x = (static_cast<float>(i % BOX_ROW) - BOX_ROW / 2) * BOX_SPACING;
    const float y = (static_cast<float>(i / BOX_ROW % BOX_ROW) - BOX_ROW / 2) * BOX_SPACING;
    const float z = BOX_FIRST_DEPTH + static_cast<float>(i / (BOX_ROW * BOX_ROW)) * BOX_LAYER_STEP;
    boxes.push_back(std::make_unique<DrawableBBox>(nullptr, nullptr, DrawableBBox::EOT_OBJECT));
    const float h = 1.0f + grow;
    boxes.back()->SetExtents(D3DXVECTOR3(x - h, y - h, z - h), D3DXVECTOR3(x + h, y + h, z + h));
  }
  return boxes;
}

// The world ray under a cursor (the view is the identity).
void CursorRay(float x, float y, D3DXVECTOR3& origin, D3DXVECTOR3& direction) {
  const D3DVIEWPORT9 viewport{0, 0, BOX_SCREEN_WIDTH, BOX_SCREEN_HEIGHT, 0.0f, 1.0f};
  const D3DXVECTOR3 nearPoint(x, y, 0), farPoint(x, y, 1);
  D3DXVECTOR3 end;
  const D3DXMATRIX& projection = CSingleton<CCamera>::Instance()->GetProjection();
  D3DXVec3Unproject(&origin, &nearPoint, &viewport, &projection, nullptr, nullptr);
  D3DXVec3Unproject(&end, &farPoint, &viewport, &projection, nullptr, nullptr);
  direction = end - origin;
}

// A cursor and the boxes the ray-distance test finds under it with every box shrunk by
// 0.02 units (the least the pick must find) and grown by 0.02 (the most): the pick's edge
// tolerance lies between.
struct ST_PICK_CURSOR {
  D3DXVECTOR3 m_vCursor;
  int m_nLeast;
  int m_nMost;
};

void BM_EditorBoxPick(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LookAhead();
  g_nScreenWidth = BOX_SCREEN_WIDTH;
  g_nScreenHeight = BOX_SCREEN_HEIGHT;
  std::vector<std::unique_ptr<DrawableBBox>> boxes = MakeBoxes(count);

  // Sixteen cursors spread over the boxes, each counted by the ray-distance test.
  std::vector<ST_PICK_CURSOR> cursors;
  {
    const std::vector<std::unique_ptr<DrawableBBox>> shrunk = MakeBoxes(count, -0.02f);
    const std::vector<std::unique_ptr<DrawableBBox>> grown = MakeBoxes(count, 0.02f);
    for (int i = 0; i < 16; ++i) {
      const float x = 150.0f + static_cast<float>((i * 137) % 500) + 0.37f;
      const float y = 100.0f + static_cast<float>((i * 53) % 400) + 0.61f;
      D3DXVECTOR3 origin, direction;
      CursorRay(x, y, origin, direction);
      ST_PICK_CURSOR cursor{D3DXVECTOR3(x, y, 0), 0, 0};
      for (const auto& box : shrunk) cursor.m_nLeast += box->RayDistance(origin, direction) < FLT_MAX ? 1 : 0;
      for (const auto& box : grown) cursor.m_nMost += box->RayDistance(origin, direction) < FLT_MAX ? 1 : 0;
      cursors.push_back(cursor);
    }
  }

  std::size_t next = 0;
  long long hits = 0;
  for (auto _ : state) {
    const ST_PICK_CURSOR& cursor = cursors[next++ % cursors.size()];
    int hit = 0;
    for (const auto& box : boxes) hit += box->HitTestRay(cursor.m_vCursor) ? 1 : 0;
    if (hit < cursor.m_nLeast || hit > cursor.m_nMost) {
      state.SkipWithError(("the pick found " + std::to_string(hit) + " boxes, the count " +
                           std::to_string(cursor.m_nLeast) + " to " + std::to_string(cursor.m_nMost))
                              .c_str());
      break;
    }
    hits += hit;
  }
  if (hits == 0) state.SkipWithError("no pick found a box");
  state.counters["boxes"] = count;
  state.counters["hits_per_pick"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
  boxes.clear();
  KillSingleton<CCamera>();
}
BENCHMARK(BM_EditorBoxPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EditorBoxFrustum(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LookAhead();
  std::vector<std::unique_ptr<DrawableBBox>> boxes = MakeBoxes(count);
  for (auto _ : state) {
    int inView = 0;
    for (const auto& box : boxes) inView += box->IsInFrustum() ? 1 : 0;
    if (inView != count) {
      state.SkipWithError(("only " + std::to_string(inView) + " boxes in view").c_str());
      break;
    }
    benchmark::DoNotOptimize(inView);
  }
  state.counters["boxes"] = count;
  boxes.clear();
  KillSingleton<CCamera>();
}
BENCHMARK(BM_EditorBoxFrustum)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

NSFileSystem::CArchiveWriter BoxFiles() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("3dlinecolor.fx", nBench::SourceFile("content/3DLineColor.fx"));
  return writer;
}

// One frame: every box drawn as its owner draws it (world transform on the device); the
// frame is waited for by reading one pixel.
bool DrawBoxFrame(const std::vector<std::unique_ptr<DrawableBBox>>& boxes) {
  bool ok = SUCCEEDED(g_pD3DDevice->BeginScene());
  ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0)) && ok;
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->ResetMode();
  camera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ok = SUCCEEDED(g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity)) && ok;
  for (const auto& box : boxes) box->RenderForOwner();
  ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
  std::uint32_t pixel = 0;
  return ReadOnePixel(g_pD3DDevice, &pixel) && ok;
}

void BM_EditorBoxDraw(benchmark::State& state) {
  constexpr int BOXES = 2000;
  constexpr int FRAMES_PER_BLOCK = 4;
  try {
    // Boxes made with the editor on join the editor's list: a host that only records them.
    CFakeEditorHost editor;
    CBenchDevice device(BoxFiles(), BOX_SCREEN_WIDTH, BOX_SCREEN_HEIGHT);
    LookAhead();
    SetWorldEditorEnabled(true);
    std::vector<std::unique_ptr<DrawableBBox>> boxes = MakeBoxes(BOXES);
    double onMs = 0, offMs = 0;
    long long frames = 0, edgeDraws = 0;
    bool ok = true;
    for (auto _ : state) {
      for (int f = 0; f < FRAMES_PER_BLOCK; ++f) {
        SetWorldEditorEnabled(true);
        const long long before = DrawableBBox::GetEdgeDrawCount();
        auto start = std::chrono::steady_clock::now();
        ok = DrawBoxFrame(boxes) && ok;
        onMs += Milliseconds(start);
        edgeDraws += DrawableBBox::GetEdgeDrawCount() - before;
        SetWorldEditorEnabled(false);
        start = std::chrono::steady_clock::now();
        ok = DrawBoxFrame(boxes) && ok;
        offMs += Milliseconds(start);
        ++frames;
      }
    }
    // The last picture with the editor on: the edges in the fallback colour cover the view.
    SetWorldEditorEnabled(true);
    ok = DrawBoxFrame(boxes) && ok;
    const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
    long long lit = 0;
    for (std::uint32_t p : pixels.m_Data) lit += (p & 0x00FFFFFFu) == DrawableBBox::FALLBACK_COLOUR ? 1 : 0;
    SetWorldEditorEnabled(false);
    boxes.clear();
    if (!ok) {
      state.SkipWithError("a device call of a box frame failed");
    } else if (edgeDraws != frames * BOXES) {
      state.SkipWithError(("edge draws " + std::to_string(edgeDraws) + " for " + std::to_string(frames) + " frames")
                              .c_str());
    } else if (lit < 20000) {
      state.SkipWithError(("only " + std::to_string(lit) + " edge pixels").c_str());
    }
    state.counters["boxes"] = BOXES;
    state.counters["edge_pixels"] = static_cast<double>(lit);
    state.counters["draws_per_frame"] = frames > 0 ? static_cast<double>(edgeDraws) / frames : 0.0;
    state.counters["on_ms"] = frames > 0 ? onMs / frames : 0.0;
    state.counters["off_ms"] = frames > 0 ? offMs / frames : 0.0;
    state.counters["ratio"] = offMs > 0 ? onMs / offMs : 0.0;
  } catch (const std::exception& e) {
    SetWorldEditorEnabled(false);
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_EditorBoxDraw)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
