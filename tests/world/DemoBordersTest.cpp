// The demo content's world map pieces as the game reads them: the border ring of
// "Continent1Borders" around its castle, the castle record standing on dry land inside its
// border away from the hero's start and the armies, and the cart's wheel points resting
// the cart on a slope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "core/KeywordScanner.h"
#include "mesh/GdlModel.h"
#include "render/iHeightMap.h"
#include "script/KWScannerRecords.h"
#include "terrain/MapHeight.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "world/Border.h"
#include "world/Castle.h"
#include "world/FourWheelObject.h"

namespace {

// The name is joined as given and no extension is added: the tests open models by bare name, such
// as "Cart", while the existence checks pass "Castle.gdl" in full.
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
  // Six characters of prefix come before the castle's name; substr throws if the node name is
  // shorter than that.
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
    // The chord between neighbours is 2 * 35 * sin(15 degrees), about 18.12. Points in a wrong
    // order would fail, as two steps round the circle already give a chord of 35.
    EXPECT_NEAR(std::hypot(d.x, d.y), 2 * 35 * std::sin(3.14159265f / 12), 1e-3f) << i;
  }
  EXPECT_TRUE(border.IsPointIn(40, 40));
  // (70, 45) lies about 30.4 from the centre, within even the flat sides of the twelve-sided ring,
  // which come no nearer than about 33.8. (40, 76) is 36 away, just past the radius of 35.
  EXPECT_TRUE(border.IsPointIn(70, 45));
  EXPECT_FALSE(border.IsPointIn(0, 0));
  EXPECT_FALSE(border.IsPointIn(40, 76));
}

// The castle records of the demo: RavenHold, its keep and gate house made from the
// generated models, on the ground inside the ring of its border, on dry land, clear of the
// hero's start and of the armies' circles.
TEST(DemoBordersTest, TheCastleStandsOnDryLandInsideItsBorderAwayFromTheHeroAndTheArmies) {
  const std::string text = ContentFile("Continent1Castles.dat");
  ASSERT_FALSE(text.empty());
  KeywordScanMemory(text.data(), static_cast<int>(text.size()), "Continent1Castles.dat");
  // The section keyword has to be taken from the scanner before Read, which then reads the
  // records; TK_END afterwards shows that it left nothing over.
  ASSERT_EQ(yylex(), TK_CASTLES);
  KWCastles castles;
  castles.Read();
  EXPECT_EQ(yylex(), TK_END);
  ASSERT_EQ(castles.m_Castles.size(), 1u);
  const ST_CFG_CASTLE& castle = castles.m_Castles.begin()->second;
  EXPECT_EQ(castle.m_sFirstText, "Castle");
  EXPECT_EQ(castle.m_sTexts[1], "CastleGate");
  const ST_CFG_POS* models[] = {&castle.m_FirstPos, &castle.m_SecondPos};
  for (const std::string& file : {DemoModelPath("Castle.gdl"), DemoModelPath("CastleGate.gdl"),
                                  DemoModelPath(CCastle::TextureOf(castle))})
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  for (const std::string& effect : {castle.m_sTexts[0], castle.m_sSecondTexts[0]})
    EXPECT_FALSE(ContentFile(effect + ".fx").empty()) << effect;

  CScriptEnv lua;
  CBorder::Register(nullptr);
  const CGdlModel model(DemoModelPath("Continent1Borders"), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const std::string name = model.m_Nodes[0]->m_sName.substr(6);
  ASSERT_EQ(castles.m_Castles.count(name), 1u) << "the border " << name << " has its castle";
  CBorder border;
  border.Init(nullptr, *model.m_Nodes[0], CCastle::TextureOf(castle), {castle.m_FirstPos.m_fX, castle.m_FirstPos.m_fZ},
              name);

  CFileSystemEnv files;
  CMapHeight ground;
  ground.Load(CORVANEX_BINARY_DIR "/terrain-content/Continent1_HeightMap");
  for (const ST_CFG_POS* at : models) {
    EXPECT_TRUE(at->m_bNoHeight) << "on the ground";
    EXPECT_TRUE(border.IsPointIn(at->m_fX, at->m_fZ)) << at->m_fX << ", " << at->m_fZ;
    EXPECT_GT(ground.GetHeight(at->m_fX, at->m_fZ), 1.0f) << at->m_fX << ", " << at->m_fZ;
  }
  // ring ends as the greatest distance from the castle to a border point, the radius of the circle
  // that the script below keeps clear.
  float ring = 0.0f;
  for (const D3DXVECTOR2& p : border.GetPoints()) {
    EXPECT_GT(ground.GetHeight(p.x, p.y), 1.0f) << "the border on land at " << p.x << ", " << p.y;
    ring = std::max(ring, std::hypot(p.x - castle.m_FirstPos.m_fX, p.y - castle.m_FirstPos.m_fZ));
  }

  lua.Run(ContentFile("worldlevel.lua").c_str());
  lua.Run(ContentFile("Hero.lua").c_str());
  // The numbers go over as Lua globals, which the next chunk reads, so this has to run first.
  lua.Run(("cx, cz, ring = " + std::to_string(castle.m_FirstPos.m_fX) + ", " + std::to_string(castle.m_FirstPos.m_fZ) +
           ", " + std::to_string(ring))
              .c_str());
  // Distances are compared squared, which spares the root. With a ring of 35 a hero's start must
  // be at least 135 away, and an army's circle, whose radius is p[3], may touch the ring's circle
  // but not overlap it. Names of offenders pile up in crowded so that a failure shows them all.
  lua.Run(R"(
    crowded, starts, armies = '', 0, 0
    for hero, class in pairs(Hero) do
      if type(class) == 'table' and class.Start then
        starts = starts + 1
        if (class.Start.x - cx) ^ 2 + (class.Start.z - cz) ^ 2 < (ring + 100) ^ 2 then crowded = crowded .. hero .. '; ' end
      end
    end
    for army, entry in pairs(WorldLevel.Armys) do
      local p = entry.armyPos
      armies = armies + 1
      if (p[1] - cx) ^ 2 + (p[2] - cz) ^ 2 < (ring + p[3]) ^ 2 then crowded = crowded .. army .. '; ' end
    end
  )");
  EXPECT_EQ(lua.Eval("crowded"), "");
  // Guards against loops that ran over nothing: at least one start and two armies must have been
  // compared.
  EXPECT_EQ(lua.Eval("tostring(starts > 0 and armies > 1)"), "true");
}

TEST(DemoBordersTest, TheCartRestsOnASlopeOnItsWheelPoints) {
  const CGdlModel model(DemoModelPath("Cart"), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  ASSERT_EQ(model.m_Nodes.size(), 1u);
  const ST_GDL_NODE& body = *model.m_Nodes[0];
  ASSERT_EQ(body.m_Children.size(), 4u);
  D3DXVECTOR3 wheels[4];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(body.m_Children[i]->m_sName, "CartWheel" + std::to_string(i));
    // The array index follows the number in the name, and the order matters: 0 and 1 are side by
    // side, 0 and 3 lie along the length.
    wheels[i] = body.m_Children[i]->m_vPivot;
  }
  // Two wide and four long, whichever way the file stores the length.
  EXPECT_NEAR(std::fabs(wheels[0].x - wheels[1].x), 2.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(wheels[0].z - wheels[3].z), 4.0f, 1e-4f);

  CDemoSlope slope;
  // The height map is a global pointer to a local object, so it is set before Update needs the
  // ground and cleared before slope goes away.
  iHeightMap::SetInstance(&slope);
  CDemoCartBody cart;
  cart.SetPosition({5, 0, 20});
  FourWheelObject wheeled(wheels, 0, 0, 0, &cart);
  wheeled.Update(33.0f);
  iHeightMap::SetInstance(nullptr);
  // The cart started at y = 0, and 0.3 * 20 gives 6 at its position.
  EXPECT_NEAR(cart.m_vPosition.y, 6.0f, 1e-4f);
  D3DXMATRIX world;
  cart.GetWorldMatrix(world);
  for (const D3DXVECTOR3& wheel : wheels) {
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &wheel, &world);
    // Ground is sampled where the wheel landed, not at its untilted place, because the tilt draws
    // the wheels in: 2 units along a slope of 0.3 cover about 1.92 in z and 0.57 in height.
    EXPECT_NEAR(placed.y, slope.GetHeight(placed.x, placed.z), 1e-3f);
  }
}
