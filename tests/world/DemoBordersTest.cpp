// The demo content's world map pieces as the game reads them: the border ring of
// "Continent1Borders" around its castle, and the cart's wheel points resting the cart on a
// slope.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "mesh/GdlModel.h"
#include "render/iHeightMap.h"
#include "tests/script/ScriptTestEnv.h"
#include "world/Border.h"
#include "world/FourWheelObject.h"

namespace {

std::string DemoModelPath(const std::string& name) {
  return (std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content" / name).string();
}

// The ground y = 0.3 z.
class CDemoSlope : public iHeightMap {
 public:
  ~CDemoSlope() noexcept override = default;
  float GetHeight(float /*x*/, float z) override { return 0.3f * z; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

class CDemoCartBody : public CRenderObject3D {
 public:
  void Render() override {}
};

}  // namespace

TEST(DemoBordersTest, TheBorderRingSurroundsItsCastle) {
  CScriptEnv lua;
  CBorder::Register(nullptr);
  const CGdlModel model(DemoModelPath("Continent1Borders"), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const ST_GDL_NODE& node = *model.m_Nodes[0];
  EXPECT_EQ(node.m_sName.substr(6), "RavenHold");
  CBorder border;
  border.Init(nullptr, node, "", {40, 40}, node.m_sName.substr(6));
  ASSERT_EQ(border.GetPoints().size(), 12u);
  for (const D3DXVECTOR2& p : border.GetPoints()) {
    EXPECT_NEAR(std::hypot(p.x - 40, p.y - 40), 35.0f, 1e-3f) << p.x << ", " << p.y;
  }
  // The ring runs round in order: neighbours are one twelfth of the circle apart.
  for (std::size_t i = 0; i < 12; ++i) {
    const D3DXVECTOR2 d = border.GetPoints()[(i + 1) % 12] - border.GetPoints()[i];
    EXPECT_NEAR(std::hypot(d.x, d.y), 2 * 35 * std::sin(3.14159265f / 12), 1e-3f) << i;
  }
  EXPECT_TRUE(border.IsPointIn(40, 40));
  EXPECT_TRUE(border.IsPointIn(70, 45));
  EXPECT_FALSE(border.IsPointIn(0, 0));
  EXPECT_FALSE(border.IsPointIn(40, 76));
}

TEST(DemoBordersTest, TheCartRestsOnASlopeOnItsWheelPoints) {
  const CGdlModel model(DemoModelPath("Cart"), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const ST_GDL_NODE& body = *model.m_Nodes[0];
  ASSERT_EQ(body.m_Children.size(), 4u);
  D3DXVECTOR3 wheels[4];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(body.m_Children[i]->m_sName, "CartWheel" + std::to_string(i));
    wheels[i] = body.m_Children[i]->m_vPivot;
  }
  // Two wide and four long, whichever way the file stores the length.
  EXPECT_NEAR(std::fabs(wheels[0].x - wheels[1].x), 2.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(wheels[0].z - wheels[3].z), 4.0f, 1e-4f);

  CDemoSlope slope;
  iHeightMap::SetInstance(&slope);
  CDemoCartBody cart;
  cart.SetPosition({5, 0, 20});
  FourWheelObject wheeled(wheels, 0, 0, 0, &cart);
  wheeled.Update(33.0f);
  iHeightMap::SetInstance(nullptr);
  EXPECT_NEAR(cart.m_vPosition.y, 6.0f, 1e-4f);
  D3DXMATRIX world;
  cart.GetWorldMatrix(world);
  for (const D3DXVECTOR3& wheel : wheels) {
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &wheel, &world);
    EXPECT_NEAR(placed.y, slope.GetHeight(placed.x, placed.z), 1e-3f);
  }
}
