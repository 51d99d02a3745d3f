// The world level's fixed objects in their cells: which objects are updated and drawn for
// a view (an object in two seen cells twice, a large object by its own box wherever it
// stands), one visibility pass per engine frame, the cell count and distance from the
// script table, the render list that a battle takes over, and the objects deleted with
// their manager.
#include "render/StaticObjectManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/Singleton.h"
#include "render/BackBufferTexture.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/iHeightMap.h"
#include "script/VM.h"

namespace {

// Ground over x and z in 0 .. 1600: 16 cells of 100 each way by default.
class CStaticFlatMap : public iHeightMap {
 public:
  ~CStaticFlatMap() noexcept override = default;
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0;
    maxX = maxZ = 1600;
    return true;
  }
};

// A house with a given box that counts its calls and reports its deletion.
class CStaticHouse : public ScriptableRenderObject3D {
 public:
  CStaticHouse(const D3DXVECTOR3& min, const D3DXVECTOR3& max, std::set<const CStaticHouse*>* deleted = nullptr)
      : ScriptableRenderObject3D("house", nullptr, nullptr), m_pDeleted(deleted) {
    CalcBoxCorners(min, max, m_Corners);
  }
  ~CStaticHouse() noexcept(false) override {
    if (m_pDeleted != nullptr) m_pDeleted->insert(this);
  }
  void GetModelBoxCorners(D3DXVECTOR3 corners[8]) override {
    for (int i = 0; i < 8; ++i) corners[i] = m_Corners[i];
  }
  void Update(float /*elapsedMs*/) override { ++m_nUpdated; }
  void Render() override { ++m_nRendered; }

  int m_nUpdated = 0;
  int m_nRendered = 0;

 private:
  D3DXVECTOR3 m_Corners[8];
  std::set<const CStaticHouse*>* m_pDeleted;
};

class StaticObjectManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iHeightMap::SetInstance(&m_Map);
    CBackBufferTexture::s_pFrameCounter = &m_nFrame;
    m_pVM->DoString("ObjectCells = {}");
    SeeRectangle(0, 1600, 0, 1600);
  }
  void TearDown() override {
    m_pVM.reset();
    CBackBufferTexture::s_pFrameCounter = nullptr;
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CCamera>();
    KillSingleton<CFrustum>();
  }

  // The view volume: straight down onto x in x0..x1 and z in z0..z1.
  static void SeeRectangle(float x0, float x1, float z0, float z1) {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 500, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoOffCenterLH(&projection, x0, x1, z0, z1, 0.0f, 1000.0f);
    CSingleton<CFrustum>::Instance()->Build(view * projection);
  }

  // The manager owns the houses it is given; the test keeps their addresses to count.
  CStaticHouse* AddHouse(StaticObjectManager& manager, const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
    auto* house = new CStaticHouse(min, max, &m_Deleted);
    manager.Add(house);
    return house;
  }

  CStaticFlatMap m_Map;
  std::uint32_t m_nFrame = 3;
  std::set<const CStaticHouse*> m_Deleted;
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();
};

}  // namespace

// Only the seen cells' houses are updated and drawn: one standing over the edge of two seen
// cells twice, one in an unseen cell not at all; a large house by its own box, although its
// corners stand in no cell.
TEST_F(StaticObjectManagerTest, SeenCellsAndLargeBoxes) {
  StaticObjectManager manager;
  CStaticHouse* straddling = AddHouse(manager, {90, 0, 10}, {110, 10, 20});
  CStaticHouse* single = AddHouse(manager, {10, 0, 10}, {20, 10, 20});
  CStaticHouse* far = AddHouse(manager, {1200, 0, 1200}, {1210, 10, 1210});
  // A box over 1000 units long, outside the map: large, seen where its box is.
  CStaticHouse* large = AddHouse(manager, {-2000, 0, -10}, {-100, 10, 150});
  CStaticHouse* largeUnseen = AddHouse(manager, {-5000, 0, 3000}, {-3000, 10, 3100});
  manager.GetCells().Finish();
  ASSERT_EQ(manager.GetCells().GetLargeObjects().size(), 2u);

  SeeRectangle(-500, 300, 0, 300);
  manager.Update(10.0f);
  manager.Render();
  EXPECT_EQ(straddling->m_nUpdated, 2);
  EXPECT_EQ(straddling->m_nRendered, 2);
  EXPECT_EQ(single->m_nRendered, 1);
  EXPECT_EQ(far->m_nUpdated + far->m_nRendered, 0);
  EXPECT_EQ(large->m_nUpdated, 1);
  EXPECT_EQ(large->m_nRendered, 1);
  EXPECT_EQ(largeUnseen->m_nRendered, 0);

  // Only the right cell of the straddling house in view.
  ++m_nFrame;
  SeeRectangle(150, 300, 0, 300);
  manager.Render();
  EXPECT_EQ(straddling->m_nRendered, 3);
  EXPECT_EQ(single->m_nRendered, 1);
  EXPECT_EQ(large->m_nRendered, 1);
}

// Update and Render of one engine frame share one visibility pass: a view that changes in
// between is seen only from the next frame on.
TEST_F(StaticObjectManagerTest, OneVisibilityPassPerFrame) {
  StaticObjectManager manager;
  CStaticHouse* near = AddHouse(manager, {10, 0, 10}, {20, 10, 20});
  CStaticHouse* far = AddHouse(manager, {1200, 0, 1200}, {1210, 10, 1210});
  manager.GetCells().Finish();

  SeeRectangle(0, 100, 0, 100);
  manager.Update(10.0f);
  SeeRectangle(1100, 1300, 1100, 1300);
  manager.Render();
  EXPECT_EQ(near->m_nRendered, 1);
  EXPECT_EQ(far->m_nRendered, 0);
  ++m_nFrame;
  manager.Render();
  EXPECT_EQ(near->m_nRendered, 1);
  EXPECT_EQ(far->m_nRendered, 1);
}

// Without an entry "Houses" the cells are 16 per side and seen at any distance; with one,
// its size and distance hold.
TEST_F(StaticObjectManagerTest, CellsFromTheScriptTable) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->m_vPosition = D3DXVECTOR3(0, 100, 0);
  SeeRectangle(0, 1600, 0, 1600);
  const struct {
    const char* table;
    int size;
    bool farSeen;
  } cases[] = {{"{}", 16, true}, {"{Shadows = {Size = 4}}", 16, true}, {"{Houses = {Size = 4, Distance = 500}}", 4, false}};
  for (const auto& c : cases) {
    m_pVM->DoString((std::string("ObjectCells = ") + c.table).c_str());
    StaticObjectManager manager;
    EXPECT_EQ(manager.GetCells().GetSize(), c.size) << c.table;
    CStaticHouse* far = AddHouse(manager, {1500, 0, 1500}, {1510, 10, 1510});
    manager.GetCells().Finish();
    ++m_nFrame;
    manager.Render();
    EXPECT_EQ(far->m_nRendered, c.farSeen ? 1 : 0) << c.table;
  }
}

// A battle takes over a list of the large objects (moving ones included), lent and not
// owned: a second battle gets them once each. The manager deletes every object it holds.
TEST_F(StaticObjectManagerTest, BattleListAndOwnership) {
  std::set<const CStaticHouse*> added;
  {
    StaticObjectManager manager;
    added.insert(AddHouse(manager, {10, 0, 10}, {20, 10, 20}));
    CStaticHouse* large = AddHouse(manager, {0, 0, 0}, {1000, 10, 1000});
    added.insert(large);
    auto* moving = new CStaticHouse({30, 0, 30}, {40, 10, 40}, &m_Deleted);
    manager.AddMoving(moving);
    added.insert(moving);
    manager.GetCells().Finish();

    for (int battle = 0; battle < 2; ++battle) {
      CUpdateObject* list = manager.Detach();
      ASSERT_EQ(list, static_cast<CUpdateObject*>(&manager.GetTacticList()));
      ASSERT_EQ(list->Detach(), list);
      const UpdateObjectList& lent = manager.GetTacticList().GetObjects();
      ASSERT_EQ(lent.size(), 2u) << battle;
      EXPECT_EQ(lent.front(), static_cast<CUpdateObject*>(large));
      EXPECT_EQ(lent.back(), static_cast<CUpdateObject*>(moving));
      for (const CUpdateObject* object : lent) EXPECT_FALSE(object->m_bOwned);
    }
    EXPECT_TRUE(m_Deleted.empty());
  }
  EXPECT_EQ(m_Deleted, added);
}
