// The shadow casters' bookkeeping without a device: which casters the manager takes and
// where, the cells over the height map (their size from the script table, corners on the
// grid's edges, generated layouts against a brute-force count), the once-per-frame
// visibility with its distance limit, the updates in peace and in battle, the terrain box
// of scripted map objects, and casters that die before or after their manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "render/BackBufferTexture.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/ObjectShadowBox.h"
#include "render/ShadowManager.h"
#include "render/ShadowObject.h"
#include "render/iHeightMap.h"
#include "script/VM.h"
#include "tests/support/FakeRenderHost.h"

namespace {

// Terrain over x and z in 0 .. 1600: height x / 100 inside, outside beyond.
class CSlopedMap : public iHeightMap {
 public:
  ~CSlopedMap() noexcept override = default;  // a test fixture member: must not throw
  float GetHeight(float x, float z) override {
    if (x < 0 || x > kExtent || z < 0 || z > kExtent) return OUTSIDE;
    return x / 100.0f;
  }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0;
    maxX = maxZ = kExtent;
    return true;
  }
  static constexpr float kExtent = 1600.0f;
};

// A caster that counts what the manager asks of it.
class CCountingCaster : public CShadowObject {
 public:
  explicit CCountingCaster(bool registerNow = true) : CShadowObject(registerNow) {}
  void RenderShadow() override { ++m_nRendered; }
  void UpdateShadow() override { ++m_nUpdated; }
  // A box from min to max with no owner (its world corners are its corners).
  void GiveBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
    D3DXVECTOR3 corners[8];
    CalcBoxCorners(min, max, corners);
    SetBox(new DrawableBBox(nullptr, corners, 0));
  }
  int m_nRendered = 0;
  int m_nUpdated = 0;
};

struct Thing {};

class ShadowCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iHeightMap::SetInstance(&m_Map);
    CBackBufferTexture::s_pFrameCounter = &m_nFrame;
    m_pVM->DoString("ObjectCells = {}");
    m_pManager = std::make_unique<CShadowManager>();
    m_pManager->SetCurrent();
    SeeRectangle(0, CSlopedMap::kExtent, 0, CSlopedMap::kExtent);
  }
  void TearDown() override {
    m_pManager.reset();
    m_pVM.reset();
    CBackBufferTexture::s_pFrameCounter = nullptr;
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CCamera>();
  }

  // The view volume: straight down onto x in x0..x1 and z in z0..z1, any height up to 500.
  static void SeeRectangle(float x0, float x1, float z0, float z1) {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 500, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoOffCenterLH(&projection, x0, x1, z0, z1, 0.0f, 1000.0f);
    CRenderObject::s_pFrustum->Build(view * projection);
  }

  CFakeRenderHost m_Host;
  CSlopedMap m_Map;
  std::uint32_t m_nFrame = 7;
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();
  std::unique_ptr<CShadowManager> m_pManager;
};

}  // namespace

TEST_F(ShadowCellsTest, BoxCornersFollowTheAxisBits) {
  D3DXVECTOR3 corners[8];
  CalcBoxCorners(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6), corners);
  const D3DXVECTOR3 expected[8] = {{1, 2, 3}, {1, 2, 6}, {4, 2, 3}, {4, 2, 6}, {1, 5, 3}, {1, 5, 6}, {4, 5, 3}, {4, 5, 6}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

// Boxed casters need a bottom diagonal longer than 20 units; unboxed ones join the plain
// list at construction and are both updated and rendered each frame.
TEST_F(ShadowCellsTest, RegistrationByBoxSize) {
  m_pManager->InitCells();
  const struct {
    float dx, dz;
    bool inCells;
  } cases[] = {{12, 16, false}, {12, 16.01f, true}, {0, 20, false}, {30, 0, true}};
  std::vector<std::unique_ptr<CCountingCaster>> casters;
  for (const auto& c : cases) {
    auto caster = std::make_unique<CCountingCaster>(false);
    caster->GiveBox(D3DXVECTOR3(100, 0, 100), D3DXVECTOR3(100 + c.dx, 30, 100 + c.dz));
    m_pManager->Register(caster.get());
    const auto& all = m_pManager->GetCells()->GetAllObjects();
    EXPECT_EQ(!all.empty() && all.back() == caster.get(), c.inCells) << c.dx << " x " << c.dz;
    casters.push_back(std::move(caster));
  }
  EXPECT_TRUE(m_pManager->GetCasters().empty());

  CCountingCaster plain;
  ASSERT_EQ(m_pManager->GetCasters().size(), 1u);
  m_pManager->UpdateCasters();
  m_pManager->Render();
  EXPECT_EQ(plain.m_nUpdated, 1);
  EXPECT_EQ(plain.m_nRendered, 1);
  // The static switch leaves the units' shadows; the unit switch stops them.
  m_pManager->SetStaticShadows(false);
  m_pManager->Render();
  EXPECT_EQ(plain.m_nRendered, 2);
  m_pManager->SetStaticShadows(true);
  m_pManager->SetUnitShadows(false);
  m_pManager->Render();
  EXPECT_EQ(plain.m_nRendered, 2);
  EXPECT_TRUE(m_pManager->AreStaticShadowsOn());
  m_pManager->SetEnabled(false);
  m_pManager->Render();
  EXPECT_EQ(plain.m_nRendered, 2);
  m_pManager->Unregister(&plain);
  m_pManager->UpdateCasters();
  EXPECT_EQ(plain.m_nUpdated, 1);
}

// The grid's size comes from ObjectCells.Shadows; whatever a script puts there ends as a
// sane cell count, and an ObjectCells that is no table stops the set-up.
TEST_F(ShadowCellsTest, GridSizeFromTheScript) {
  const struct {
    const char* table;
    int size;
    float distanceSq;
  } cases[] = {
      {"{}", 16, 0},
      {"{Shadows = {Size = 4, Distance = 100}}", 4, 10000},
      {"{Shadows = {Distance = 30}}", 0, 900},
      {"{Shadows = {Size = 7.9}}", 7, 0},
      {"{Shadows = 5}", 16, 0},
      {"{Shadows = {Size = -3}}", 0, 0},
      {"{Shadows = {Size = 1e30}}", ObjectCellsServices::MAX_SIZE, 0},
      {"{Shadows = {Size = 0/0, Distance = 1/0}}", 0, 0},
      {"{Shadows = {Size = 'many'}}", 0, 0},
  };
  for (const auto& c : cases) {
    m_pVM->DoString((std::string("ObjectCells = ") + c.table).c_str());
    ObjectCells<Thing> cells;
    cells.Init(16, "Shadows");
    EXPECT_EQ(cells.GetSize(), c.size) << c.table;
    EXPECT_EQ(cells.GetDistanceSq(), c.distanceSq) << c.table;
    if (c.size > 0) {
      EXPECT_FLOAT_EQ(cells.GetCellWidth(), CSlopedMap::kExtent / static_cast<float>(c.size));
    }
    Thing thing;
    D3DXVECTOR3 corners[8];
    CalcBoxCorners(D3DXVECTOR3(1, 0, 1), D3DXVECTOR3(2, 5, 2), corners);
    cells.Add(&thing, corners, false);
    cells.Finish();
    EXPECT_EQ(cells.GetEntries().size(), c.size > 0 ? 1u : 0u) << c.table;
    EXPECT_FALSE(cells.HasGrid());
  }
  m_pVM->DoString("ObjectCells = 5");
  ObjectCells<Thing> cells;
  EXPECT_THROW(cells.Init(16, "Shadows"), CGameException);
  EXPECT_EQ(cells.GetSize(), 0);
  // No map: no cells.
  iHeightMap::SetInstance(nullptr);
  ObjectCells<Thing> unmapped;
  unmapped.Init(16, "");
  EXPECT_EQ(unmapped.GetSize(), 0);
}

// Installing a height map gives the cells its extent; removing it takes the extent away.
TEST_F(ShadowCellsTest, TheHeightMapCarriesTheCellsExtent) {
  float minX = -1, maxX = -1, minZ = -1, maxZ = -1;
  EXPECT_TRUE(iHeightMap::GetMapExtent(minX, maxX, minZ, maxZ));
  EXPECT_EQ(maxX, CSlopedMap::kExtent);
  iHeightMap::SetInstance(nullptr);
  EXPECT_FALSE(iHeightMap::GetMapExtent(minX, maxX, minZ, maxZ));
}

// Cell edges along x (cells 100 wide): a corner less than one cell before the low edge
// counts in the first cell; at or past the high edge in none.
TEST_F(ShadowCellsTest, CornersOnTheGridEdges) {
  const struct {
    float x;
    int cell;  // -1: none
  } cases[] = {{-99.9f, 0}, {-100, -1}, {-0.0f, 0}, {99.9f, 0}, {100, 1}, {1599.9f, 15}, {1600, -1}, {NAN, -1}};
  for (const auto& c : cases) {
    ObjectCells<Thing> cells;
    cells.Init(16, "");
    Thing thing;
    D3DXVECTOR3 corners[8];
    for (D3DXVECTOR3& corner : corners) corner = D3DXVECTOR3(c.x, 0, 50);
    cells.Add(&thing, corners, false);
    cells.Finish();
    if (c.cell < 0) {
      EXPECT_TRUE(cells.GetEntries().empty()) << c.x;
    } else {
      ASSERT_EQ(cells.GetEntries().size(), 1u) << c.x;
      EXPECT_EQ(cells.GetEntries()[0].m_Corners[0].x, 100.0f * static_cast<float>(c.cell)) << c.x;
    }
    EXPECT_EQ(cells.GetAllObjects().size(), 1u);
  }
}

// Generated layouts: every entry holds exactly the objects with a corner in its cell, each
// once, its box reaches height 0 and spans its objects' corners in it; boxes with a
// diagonal over 2000 go to the large objects instead.
TEST_F(ShadowCellsTest, GeneratedLayoutsMatchABruteForceCount) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> place(-300.0f, 1900.0f), extent(0.0f, 400.0f), height(-20.0f, 60.0f);
  for (int layout = 0; layout < 20; ++layout) {
    ObjectCells<Thing> cells;
    cells.Init(16, "");
    std::vector<Thing> things(61);
    std::vector<std::array<D3DXVECTOR3, 8>> boxes;
    for (std::size_t t = 0; t + 1 < things.size(); ++t) {
      const D3DXVECTOR3 min(place(random), height(random), place(random));
      const D3DXVECTOR3 max(min.x + extent(random), min.y + extent(random) * 0.1f, min.z + extent(random));
      std::array<D3DXVECTOR3, 8> corners;
      CalcBoxCorners(min, max, corners.data());
      boxes.push_back(corners);
    }
    // A box whose full diagonal is exactly 2000 units still goes into the cells.
    std::array<D3DXVECTOR3, 8> edge;
    CalcBoxCorners(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1200, 0, 1600), edge.data());
    boxes.push_back(edge);
    for (std::size_t t = 0; t < things.size(); ++t) cells.Add(&things[t], boxes[t].data(), false);
    // A longer one goes to the large objects.
    Thing large;
    D3DXVECTOR3 corners[8];
    CalcBoxCorners(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1500, 0, 1500), corners);
    cells.Add(&large, corners, false);
    cells.Finish();

    ASSERT_EQ(cells.GetLargeObjects().size(), 1u);
    EXPECT_EQ(cells.GetLargeObjects()[0].m_pObject, &large);
    EXPECT_EQ(cells.GetLargeObjects()[0].m_vCentre, D3DXVECTOR3(750, 0, 750));
    EXPECT_EQ(cells.GetAllObjects().size(), things.size() + 1);

    std::map<std::pair<int, int>, std::set<const Thing*>> expected;
    std::map<std::pair<int, int>, std::pair<float, float>> heights;
    for (std::size_t t = 0; t < things.size(); ++t) {
      for (const D3DXVECTOR3& c : boxes[t]) {
        const float fi = c.x / 100.0f, fk = c.z / 100.0f;
        if (fi <= -1 || fi >= 16 || fk <= -1 || fk >= 16) continue;
        const std::pair<int, int> key(static_cast<int>(fi), static_cast<int>(fk));
        expected[key].insert(&things[t]);
        auto it = heights.try_emplace(key, 0.0f, 0.0f).first;
        it->second.first = std::min(it->second.first, c.y);
        it->second.second = std::max(it->second.second, c.y);
      }
    }
    ASSERT_EQ(cells.GetEntries().size(), expected.size()) << layout;
    for (const auto& entry : cells.GetEntries()) {
      const std::pair<int, int> key(static_cast<int>(entry.m_Corners[0].x / 100.0f),
                                    static_cast<int>(entry.m_Corners[0].z / 100.0f));
      const std::set<const Thing*> got(entry.m_Objects.begin(), entry.m_Objects.end());
      EXPECT_EQ(got.size(), entry.m_Objects.size()) << "an object twice in one cell";
      EXPECT_EQ(got, expected[key]) << layout << ": cell " << key.first << ", " << key.second;
      EXPECT_FLOAT_EQ(entry.m_Corners[0].y, heights[key].first);
      EXPECT_FLOAT_EQ(entry.m_Corners[7].y, heights[key].second);
      EXPECT_LE(entry.m_Corners[0].y, 0.0f);
      EXPECT_GE(entry.m_Corners[7].y, 0.0f);
      EXPECT_EQ(entry.m_vCentre, D3DXVECTOR3(entry.m_Corners[0].x + 50, 0, entry.m_Corners[0].z + 50));
    }
    EXPECT_EQ(expected[std::make_pair(12, 0)].count(&things.back()), 1u);
  }
}

// A cell holding only casters between heights 5 and 9 still reaches down to 0.
TEST_F(ShadowCellsTest, EntryBoxesReachHeightZero) {
  ObjectCells<Thing> cells;
  cells.Init(16, "");
  Thing thing;
  D3DXVECTOR3 corners[8];
  CalcBoxCorners(D3DXVECTOR3(10, 5, 10), D3DXVECTOR3(20, 9, 20), corners);
  cells.Add(&thing, corners, false);
  cells.Finish();
  ASSERT_EQ(cells.GetEntries().size(), 1u);
  EXPECT_EQ(cells.GetEntries()[0].m_Corners[0], D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(cells.GetEntries()[0].m_Corners[7], D3DXVECTOR3(100, 9, 100));
}

// Peace: casters of visible cells that pass their own box test, once per visible cell;
// a second pass in the same frame keeps the visibility; the distance limit ignores height
// and leaves out a cell exactly at the limit.
TEST_F(ShadowCellsTest, UpdatesFollowTheVisibleCells) {
  m_pVM->DoString("ObjectCells = {Shadows = {Size = 16, Distance = 100}}");
  m_pManager->InitCells();
  CCountingCaster threeCells(false), far(false), plain;
  // A turned box whose corners stand in cells (0,0), (1,0) and (2,0).
  const D3DXVECTOR3 bottom[4] = {{50, 0, 50}, {150, 0, 50}, {60, 0, 60}, {250, 0, 50}};
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 4; ++i) {
    corners[i] = bottom[i];
    corners[i + 4] = bottom[i] + D3DXVECTOR3(0, 20, 0);
  }
  threeCells.SetBox(new DrawableBBox(nullptr, corners, 0));
  far.GiveBox(D3DXVECTOR3(1000, 0, 1000), D3DXVECTOR3(1030, 20, 1030));
  m_pManager->Register(&threeCells);
  m_pManager->Register(&far);
  m_pManager->FinishCells();
  ASSERT_EQ(m_pManager->GetCells()->GetEntries().size(), 4u);

  // The eye over cell (1,0): the centres of (0,0) and (2,0) lie exactly 100 units away.
  CCamera* camera = CRenderObject::s_pCamera;
  camera->m_vPosition = D3DXVECTOR3(150, 9000, 50);
  m_pManager->UpdateCasters();
  EXPECT_EQ(threeCells.m_nUpdated, 1);
  EXPECT_EQ(far.m_nUpdated, 0);
  EXPECT_EQ(plain.m_nUpdated, 1);

  // The same frame: the visibility stays though the eye moved.
  camera->m_vPosition = D3DXVECTOR3(1015, 0, 1015);
  m_pManager->UpdateCasters();
  EXPECT_EQ(threeCells.m_nUpdated, 2);
  EXPECT_EQ(far.m_nUpdated, 0);

  // The next frame: the far caster's cell is near.
  ++m_nFrame;
  m_pManager->UpdateCasters();
  EXPECT_EQ(threeCells.m_nUpdated, 2);
  EXPECT_EQ(far.m_nUpdated, 1);

  // Two of the three cells near: updated twice in one frame.
  ++m_nFrame;
  camera->m_vPosition = D3DXVECTOR3(100, -50, 50);
  m_pManager->UpdateCasters();
  EXPECT_EQ(threeCells.m_nUpdated, 4);

  // A visible cell whose caster's own box is out of view: not updated.
  ++m_nFrame;
  camera->m_vPosition = D3DXVECTOR3(1015, 0, 1015);
  SeeRectangle(1000, 1010, 1031, 1040);
  m_pManager->UpdateCasters();
  EXPECT_TRUE(m_pManager->GetCells()->GetEntries()[3].m_bVisible);
  EXPECT_EQ(far.m_nUpdated, 1);
  EXPECT_EQ(plain.m_nUpdated, 5);
}

// In a battle the static list and the large objects last found visible are updated; the
// cells are not visited.
TEST_F(ShadowCellsTest, BattleUpdatesStaticAndLargeCasters) {
  m_pManager->InitCells();
  CCountingCaster inCell(false), large(false), forest(false);
  inCell.GiveBox(D3DXVECTOR3(10, 0, 10), D3DXVECTOR3(40, 5, 40));
  large.GiveBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1600, 5, 1600));
  m_pManager->Register(&inCell);
  m_pManager->Register(&large);
  AddStaticShadowCaster(&forest);
  m_pManager->FinishCells();
  ASSERT_EQ(m_pManager->GetCells()->GetLargeObjects().size(), 1u);

  m_pManager->UpdateCasters();
  EXPECT_EQ(inCell.m_nUpdated, 1);
  EXPECT_EQ(large.m_nUpdated, 1);
  EXPECT_EQ(forest.m_nUpdated, 0);

  m_Host.m_bInBattle = true;
  m_pManager->UpdateCasters();
  EXPECT_EQ(inCell.m_nUpdated, 1);
  EXPECT_EQ(large.m_nUpdated, 2);
  EXPECT_EQ(forest.m_nUpdated, 1);
}

// A caster that dies leaves every list of the manager; a manager that dies first leaves
// its casters nothing to call back.
TEST_F(ShadowCellsTest, DyingCastersAndManagers) {
  m_pManager->InitCells();
  auto boxed = std::make_unique<CCountingCaster>(false);
  boxed->GiveBox(D3DXVECTOR3(10, 0, 10), D3DXVECTOR3(60, 5, 60));
  m_pManager->Register(boxed.get());
  auto large = std::make_unique<CCountingCaster>(false);
  large->GiveBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1600, 5, 1600));
  m_pManager->Register(large.get());
  auto forest = std::make_unique<CCountingCaster>(false);
  m_pManager->AddStaticCaster(forest.get());
  auto plain = std::make_unique<CCountingCaster>();
  m_pManager->FinishCells();
  m_pManager->UpdateCasters();

  // Made current by another level meanwhile: the casters still leave this one.
  CShadowManager other;
  other.SetCurrent();
  boxed.reset();
  large.reset();
  forest.reset();
  plain.reset();
  CShadowManager::Cells* cells = m_pManager->GetCells();
  EXPECT_TRUE(cells->GetAllObjects().empty());
  EXPECT_TRUE(cells->GetLargeObjects().empty());
  EXPECT_TRUE(cells->GetVisibleLargeObjects().empty());
  EXPECT_TRUE(cells->GetStatic().empty());
  for (const auto& entry : cells->GetEntries()) EXPECT_TRUE(entry.m_Objects.empty());
  EXPECT_TRUE(m_pManager->GetCasters().empty());
  ++m_nFrame;
  m_pManager->UpdateCasters();
  m_Host.m_bInBattle = true;
  m_pManager->UpdateCasters();

  // The manager goes first.
  m_pManager->SetCurrent();
  auto survivor = std::make_unique<CCountingCaster>();
  m_pManager->AddStaticCaster(survivor.get());
  m_pManager.reset();
  EXPECT_EQ(g_pShadowManager, nullptr);
  survivor.reset();
}

// The box of a scripted map object follows the terrain: the bottom is the lowest sample on
// the map, the top the highest of all samples (those beyond the map read -10000).
TEST_F(ShadowCellsTest, ObjectShadowBoxFollowsTheTerrain) {
  const struct {
    float x, z, h;
    float bottom, top;
  } cases[] = {
      {500, 500, 100, 4, 6},         // wholly on the map: heights x / 100
      {1580, 800, 50, 15.3f, 15.8f},  // partly beyond x = 1600: the bottom from the samples on the map
      {5000, 5000, 10, ObjectShadowBox::NO_BOTTOM, iHeightMap::OUTSIDE},  // wholly beyond
  };
  for (const auto& c : cases) {
    CRefPtr<ObjectShadowBox> box(new ObjectShadowBox(c.x, 123.0f, c.z, c.h));
    EXPECT_FLOAT_EQ(box->GetMin().y, c.bottom) << c.x;
    EXPECT_FLOAT_EQ(box->GetMax().y, c.top) << c.x;
    const D3DXVECTOR3* corners = box->GetWorldCorners();
    EXPECT_EQ(corners[0], D3DXVECTOR3(c.x - c.h, box->GetMin().y, c.z - c.h));
    EXPECT_EQ(corners[7], D3DXVECTOR3(c.x + c.h, box->GetMax().y, c.z + c.h));
  }
}
