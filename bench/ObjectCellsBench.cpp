// The object cells' visibility on 10,000 seeded boxes over a 16,000 x 16,000 map (some of
// them large), for eight views of a camera looking along the ground: one visibility pass of
// 16 x 16 cells, then each object of a seen cell by its own box, against testing every box
// by itself. Before it measures, each benchmark checks for every view that the two ways see
// the same set of boxes, and stops with an error otherwise.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "render/BackBufferTexture.h"
#include "render/CalcBoxCorners.h"
#include "render/Frustum.h"
#include "render/ObjectCells.h"
#include "render/RenderObject.h"
#include "render/iHeightMap.h"

namespace {

constexpr int BOXES = 10000;
constexpr int LARGE_EVERY = 500;  // one box in 500 is over 2000 units long
constexpr float MAP_SIDE = 16000.0f;
constexpr int VIEWS = 8;

struct SCellsBenchBox {
  D3DXVECTOR3 m_Corners[8];
  int m_nIndex = 0;
};

// The flat map the cells are laid over: 0..MAP_SIDE in x and z.
class CCellsBenchMap final : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0.0f;
    maxX = maxZ = MAP_SIDE;
    return true;
  }
};

class CCellsBenchScene {
 public:
  CCellsBenchScene() {
    iHeightMap::SetInstance(&m_Map);
    CBackBufferTexture::s_pFrameCounter = &m_nFrame;
    CRenderObject::s_pFrustum = &m_Frustum;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, MAP_SIDE), size(5.0f, 60.0f), height(0.0f, 40.0f);
    m_Boxes.resize(BOXES);
    m_Cells.Init(16, "");
    for (int i = 0; i < BOXES; ++i) {
      SCellsBenchBox& box = m_Boxes[static_cast<std::size_t>(i)];
      box.m_nIndex = i;
      const D3DXVECTOR3 min(place(random), 0.0f, place(random));
      const float side = i % LARGE_EVERY == 0 ? 2500.0f : size(random);
      CalcBoxCorners(min, min + D3DXVECTOR3(side, height(random), side), box.m_Corners);
      m_Cells.Add(&box, box.m_Corners, false);
    }
    m_Cells.Finish();
    m_Seen.assign(BOXES, 0);
  }
  ~CCellsBenchScene() {
    CRenderObject::s_pFrustum = nullptr;
    CBackBufferTexture::s_pFrameCounter = nullptr;
    iHeightMap::SetInstance(nullptr);
  }

  // A view from the map's edge region towards its middle, 60 degrees wide, 5000 units deep.
  void Look(int view) {
    const float angle = 6.2831853f * static_cast<float>(view) / VIEWS;
    const D3DXVECTOR3 centre(MAP_SIDE / 2, 0.0f, MAP_SIDE / 2);
    const D3DXVECTOR3 eye = centre + D3DXVECTOR3(std::cos(angle) * 6000.0f, 300.0f, std::sin(angle) * 6000.0f);
    D3DXMATRIX viewMatrix, projection;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&viewMatrix, &eye, &centre, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.047f, 4.0f / 3.0f, 1.0f, 5000.0f);
    m_Frustum.Build(viewMatrix * projection);
    ++m_nFrame;
  }

  // The cells' way: their visibility pass, then the objects of the seen cells by their own
  // box (each once), then the seen large objects. Appends the seen indices.
  void SeenByCells(std::vector<int>& out) {
    ++m_nStamp;
    m_Cells.Update();
    for (const auto& entry : m_Cells.GetEntries()) {
      if (!entry.m_bVisible) continue;
      for (SCellsBenchBox* box : entry.m_Objects) {
        std::uint32_t& seen = m_Seen[static_cast<std::size_t>(box->m_nIndex)];
        if (seen == m_nStamp) continue;
        seen = m_nStamp;
        if (m_Frustum.IsBoxVisible(box->m_Corners)) out.push_back(box->m_nIndex);
      }
    }
    for (SCellsBenchBox* box : m_Cells.GetVisibleLargeObjects()) out.push_back(box->m_nIndex);
  }

  // Every box by itself.
  void SeenOneByOne(std::vector<int>& out) const {
    for (const SCellsBenchBox& box : m_Boxes)
      if (m_Frustum.IsBoxVisible(box.m_Corners)) out.push_back(box.m_nIndex);
  }

  // Whether both ways see the same boxes in every view (and some box in each).
  bool Agree() {
    for (int view = 0; view < VIEWS; ++view) {
      Look(view);
      std::vector<int> cells, each;
      SeenByCells(cells);
      SeenOneByOne(each);
      std::vector<char> inCells(BOXES, 0);
      for (int i : cells) inCells[static_cast<std::size_t>(i)] = 1;
      if (cells.size() != each.size() || each.empty()) return false;
      for (int i : each)
        if (inCells[static_cast<std::size_t>(i)] == 0) return false;
    }
    return true;
  }

 private:
  CCellsBenchMap m_Map;
  std::uint32_t m_nFrame = 0;
  std::uint32_t m_nStamp = 0;
  CFrustum m_Frustum;
  std::vector<SCellsBenchBox> m_Boxes;
  std::vector<std::uint32_t> m_Seen;
  ObjectCells<SCellsBenchBox> m_Cells;
};

template <class Way>
void RunCellsBench(benchmark::State& state, Way way) {
  CCellsBenchScene scene;
  if (!scene.Agree()) {
    state.SkipWithError("the cells and the box-by-box test see different boxes");
    return;
  }
  std::vector<int> seen;
  seen.reserve(BOXES);
  int view = 0;
  for (auto _ : state) {
    scene.Look(view);
    view = (view + 1) % VIEWS;
    seen.clear();
    way(scene, seen);
    benchmark::DoNotOptimize(seen.data());
  }
  state.counters["boxes"] = BOXES;
}

void BM_ObjectCellsVisible(benchmark::State& state) {
  RunCellsBench(state, [](CCellsBenchScene& scene, std::vector<int>& seen) { scene.SeenByCells(seen); });
}

void BM_ObjectCellsEachBox(benchmark::State& state) {
  RunCellsBench(state, [](CCellsBenchScene& scene, std::vector<int>& seen) { scene.SeenOneByOne(seen); });
}

}  // namespace

BENCHMARK(BM_ObjectCellsVisible)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectCellsEachBox)->Unit(benchmark::kMicrosecond);
