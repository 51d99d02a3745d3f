// Scenery objects of houses: the effect prefix that scrolls textures, the defaults put into
// the Lua entry, which node of a gizmo mesh is the collision outline, the outline's order on
// a mirrored object, distances that grow with scale and view, the frame stamps, and whole
// objects made from entries: their collide objects (gone with them), the shadow box
// threshold, reflection and a missing range.
#include "world/GizmoContourObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CollideObject.h"
#include "mesh/GdlNode.h"
#include "mesh/GdlStaticMesh.h"
#include "mesh/MeshObject3D.h"
#include "render/BackBufferTexture.h"
#include "render/DrawableBBox.h"
#include "script/Table.h"
#include "tests/world/TownTestEnv.h"

namespace {

// The match is case-sensitive and starts at the first character. Text may follow the prefix, as in
// "FXMoveTCWheel", but a cut-off "FXMo" or a leading "x" fails.
TEST(GizmoContourRules, OnlyTheFullPrefixScrollsTextures) {
  const struct {
    const char* m_sEffect;
    bool m_bMoving;
  } cases[] = {{"FXMoveTC", true}, {"FXMoveTCWheel", true}, {"FXMo", false}, {"", false}, {"xFXMoveTC", false},
               {"fxmovetc", false}};
  for (const auto& c : cases) EXPECT_EQ(GizmoContourObject::IsMovingTextureEffect(c.m_sEffect), c.m_bMoving) << c.m_sEffect;
}

// Nodes named as given, each with a static mesh holding the (x, z) points as vertices.
GizmoContourObject::NodeList GizmoNodes(const std::vector<std::string>& names,
                                        const std::vector<std::pair<float, float>>& points = {}) {
  GizmoContourObject::NodeList nodes;
  for (const std::string& name : names) {
    auto node = std::make_unique<ST_GDL_NODE>();
    node->m_sName = name;
    auto mesh = std::make_unique<ST_STATIC_MESH>();
    for (const auto& [x, z] : points) {
      // A vertex is eight floats, 32 bytes, with the position first. ContourPoints turns its x and
      // z into the x and y of an outline point, so the height stays 0 here.
      float vertex[8] = {x, 0, z, 0, 1, 0, 0, 0};
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(vertex);
      // The mesh keeps its vertices as raw bytes, so each one is appended as a copy of the local
      // array. Without points the mesh exists but is empty, which is enough for tests that go by
      // node names.
      mesh->m_Vertices.insert(mesh->m_Vertices.end(), bytes, bytes + sizeof vertex);
    }
    node->m_pMesh = std::move(mesh);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// A lone node is the outline only if it is named "Contour", and then no gizmo is left to draw.
// With two or more nodes the gizmo is kept, and the outline is the first node if it has that name,
// otherwise the second whatever its name: {"Roof", "Outline"} gives index 1.
TEST(GizmoContourRules, TheContourIsTheLoneContourNodeOrTheFirstOrSecondOfMany) {
  const struct {
    std::vector<std::string> m_Names;
    int m_nContour;  // index of the outline node, -1 for none
    bool m_bKeepGizmo;
  } cases[] = {
      {{}, -1, false},
      {{"Contour"}, 0, false},
      {{"Roof"}, -1, true},
      {{"Contour", "Roof"}, 0, true},
      {{"Roof", "Outline"}, 1, true},
      {{"Roof", "Contour", "Wall"}, 1, true},
  };
  for (const auto& c : cases) {
    // The choice points into this list, which owns the nodes, so the list has to outlive it.
    const GizmoContourObject::NodeList nodes = GizmoNodes(c.m_Names);
    const GizmoContourObject::ST_CONTOUR_CHOICE choice = GizmoContourObject::ChooseContour(nodes);
    const ST_GDL_NODE* expected = c.m_nContour < 0 ? nullptr : nodes[static_cast<std::size_t>(c.m_nContour)].get();
    EXPECT_EQ(choice.m_pContour, expected) << c.m_Names.size() << " nodes";
    EXPECT_EQ(choice.m_bKeepGizmo, c.m_bKeepGizmo) << c.m_Names.size() << " nodes";
  }
}

TEST(GizmoContourRules, AMirroredObjectReversesItsOutline) {
  const GizmoContourObject::NodeList nodes = GizmoNodes({"Contour"}, {{0, 0}, {0, 2}, {3, 2}});
  D3DXMATRIX upright, mirrored, scaled;
  D3DXMatrixIdentity(&upright);
  // Half a turn about x negates y and z, so (3, 2) becomes (3, -2) and the outline's winding flips
  // when seen from above. Reversing the order restores it: (0, 0), (0, -2), (3, -2) comes back as
  // (3, -2), (0, -2), (0, 0). This is a rotation with determinant +1, so the sign of the
  // determinant could not reveal it.
  D3DXMatrixRotationX(&mirrored, 3.14159265f);
  D3DXMatrixScaling(&scaled, 2, 2, 2);
  const struct {
    const char* m_sName;
    const D3DXMATRIX* m_pMatrix;
    std::vector<D3DXVECTOR2> m_Points;
  } cases[] = {
      {"upright", &upright, {{0, 0}, {0, 2}, {3, 2}}},
      {"scaled", &scaled, {{0, 0}, {0, 4}, {6, 4}}},
      {"mirrored", &mirrored, {{3, -2}, {0, -2}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const std::vector<D3DXVECTOR2> points = GizmoContourObject::ContourPoints(*nodes.front(), *c.m_pMatrix);
    ASSERT_EQ(points.size(), c.m_Points.size()) << c.m_sName;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.m_Points[i].x, 1e-4f) << c.m_sName << " point " << i;
      EXPECT_NEAR(points[i].y, c.m_Points[i].y, 1e-4f) << c.m_sName << " point " << i;
    }
  }
}

TEST(GizmoContourRules, DistancesGrowWithScaleRangeAndANarrowView) {
  // The corners lie 10 apart, so half the diagonal is 5. A view of 90 degrees gives 5 / tan(45) =
  // 5 and one of 60 degrees 5 / tan(30) = 8.66. Scale and range multiply this: range 4 gives 20,
  // and range 0 gives 0.
  const D3DXVECTOR3 c0(0, 0, 0), c7(10, 0, 0);
  const struct {
    D3DXVECTOR3 m_vScale;
    float m_fFov;
    float m_fRange;
    float m_fDistance;
  } cases[] = {
      {{1, 1, 1}, 90.0f, 1.0f, 5.0f},
      {{2, 2, 2}, 90.0f, 1.0f, 10.0f},
      {{1, 1, 1}, 90.0f, 4.0f, 20.0f},
      {{1, 1, 1}, 60.0f, 1.0f, 8.660254f},
      {{1, 1, 1}, 90.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(GizmoContourObject::DistanceForRange(c0, c7, c.m_vScale, c.m_fFov, c.m_fRange), c.m_fDistance, 1e-3f)
        << c.m_fFov << " " << c.m_fRange;
  // A camera without a usable view still gives a finite distance.
  for (float fov : {0.0f, -5.0f, 180.0f})
    EXPECT_TRUE(std::isfinite(GizmoContourObject::DistanceForRange(c0, c7, D3DXVECTOR3(1, 1, 1), fov, 1.0f))) << fov;
}

TEST(GizmoContourRules, TheFirstCallOfAFrameRunsEvenAtTheLastFrameNumber) {
  std::uint32_t frame = UINT32_MAX;  // as an int this would equal "never"
  // The static counter points at a local variable here, so it must be cleared before the test
  // returns.
  CBackBufferTexture::s_pFrameCounter = &frame;
  // The stamp is 64 bits wide, so -1 differs from every 32-bit frame number, UINT32_MAX included.
  std::int64_t stamp = -1;
  EXPECT_TRUE(GizmoContourObject::FirstInFrame(stamp));
  EXPECT_FALSE(GizmoContourObject::FirstInFrame(stamp));
  // The counter wraps from its highest value to 0. That must count as a new frame, so stamps are
  // compared for being different, not for being larger.
  frame = 0;
  EXPECT_TRUE(GizmoContourObject::FirstInFrame(stamp));
  CBackBufferTexture::s_pFrameCounter = nullptr;
}

// Objects made in a test body are destroyed before the fixture's members, so the reflection list
// still exists when a reflected object takes itself out of it.
class GizmoContourObjectTest : public testing::Test {
 protected:
  // The entry e: [1] model, [2] gizmo (Lua text), [3] .. [5], [6] range (Lua text), [7], [8].
  std::unique_ptr<GizmoContourObject> Make(const std::string& model, const std::string& gizmo,
                                           const std::string& extra = "") {
    // The extra text brings its own leading comma and continues at [6]. The gizmo is pasted as Lua
    // code, so "nil" leaves [2] empty without shifting the later fields.
    m_Env.m_Lua.Run(("e = {'" + model + "', " + gizmo + ", {1, 0, 2}, {0, 0, 0}, {1, 1, 1}" + extra + "}").c_str());
    return std::make_unique<GizmoContourObject>("House1", nScript::Table("e"), "Town1", &m_Reflection, nullptr);
  }
  std::string Body() { return m_Env.Model("body", {TownBodyNode("Body", 4)}); }

  CTownTestEnv m_Env;
  GizmoContourObject::ReflectionList m_Reflection;
};

TEST_F(GizmoContourObjectTest, TheEntryGetsItsDefaultRanges) {
  const struct {
    const char* m_sTail;  // [6] onwards
    const char* m_sGizmoRange;
    const char* m_sViewRange;
  } cases[] = {
      {", 500", "3", "far"},
      {"", "3", "far"},
      {", 'near'", "3", "near"},
  };
  for (const auto& c : cases) {
    // The tail lands in [6]. A number there, or nothing, becomes "far", while a name is kept; a
    // number as the gizmo's own range becomes "medium".
    m_Env.m_Lua.Run((std::string("e = {'m', {'g', 'fx', 3}, {}, {}, {}") + c.m_sTail + "}").c_str());
    GizmoContourObject::NormaliseEntry(nScript::Table("e"));
    EXPECT_EQ(m_Env.m_Lua.Eval("e[2][3]"), "medium") << c.m_sTail;
    EXPECT_EQ(m_Env.m_Lua.Eval("e[6]"), c.m_sViewRange) << c.m_sTail;
  }
  m_Env.m_Lua.Run("e = {'m', {'g', 'fx', 'near'}}");
  GizmoContourObject::NormaliseEntry(nScript::Table("e"));
  EXPECT_EQ(m_Env.m_Lua.Eval("e[2][3]"), "near");
}

TEST_F(GizmoContourObjectTest, AContourOnlyGizmoBlocksButIsNeitherDrawnNorPicked) {
  const std::string outline = m_Env.Model("outline", {TownOutlineNode("Contour", {{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  // The live count covers the whole process, so only the difference from this starting value means
  // anything.
  const int before = NCollisionDetection::CollideObject::LiveCount();
  auto object = Make(Body(), "{'" + outline + "', ''}");
  EXPECT_NE(object->GetContour(), nullptr);
  EXPECT_EQ(object->GetGizmoModel(), nullptr);
  EXPECT_FALSE(object->IsPickable());
  ASSERT_EQ(object->GetCollideObjects().size(), 1u);
  EXPECT_TRUE(object->GetCollideObjects().front()->HasPolygon());
  EXPECT_EQ(NCollisionDetection::CollideObject::LiveCount(), before + 1);
  // The object stands at its entry's position in world space, its Lua bindings gone.
  EXPECT_EQ(object->m_vPosition, D3DXVECTOR3(1, 0, 2));
  EXPECT_FALSE(ScriptableRenderObject3D::IsBound(object->m_EditorTable));
  object.reset();
  EXPECT_EQ(NCollisionDetection::CollideObject::LiveCount(), before);
}

TEST_F(GizmoContourObjectTest, OutlinesOfFewerThanThreePointsOrNoNodesMakeNoCollideObject) {
  // The outline node has only two points and yields nothing itself, yet its children are still
  // visited: "Wall" with three points gives the one collide object, "Post" with one point gives
  // none.
  nGdlTest::ST_GDL_NODE_DESC contour = TownOutlineNode("Contour", {{0, 0}, {0, 4}});
  contour.m_Children = {TownOutlineNode("Wall", {{0, 0}, {0, 2}, {2, 2}}), TownOutlineNode("Post", {{1, 1}})};
  const struct {
    const char* m_sName;
    std::vector<nGdlTest::ST_GDL_NODE_DESC> m_Nodes;
    std::size_t m_nObjects;
  } cases[] = {
      {"short", {contour}, 1u},
      {"empty", {}, 0u},
  };
  for (const auto& c : cases) {
    const std::string gizmo = m_Env.Model(c.m_sName, c.m_Nodes);
    auto object = Make(Body(), "{'" + gizmo + "', ''}");
    EXPECT_EQ(object->GetCollideObjects().size(), c.m_nObjects) << c.m_sName;
  }
}

TEST_F(GizmoContourObjectTest, RangesScaleWithTheObjectAndAMissingRangeHidesIt) {
  // Neither node is named "Contour", so the second serves as the outline and the gizmo is kept,
  // which gives it a distance to compare.
  const std::string gizmo = m_Env.Model("lod", {TownBodyNode("Far", 4), TownBodyNode("Roof", 4)});
  auto small = Make(Body(), "{'" + gizmo + "', '', 'near'}", ", 'far'");
  auto big = Make(Body(), "{'" + gizmo + "', '', 'near'}", ", 'far'");
  big->m_vScale = D3DXVECTOR3(2, 2, 2);
  // A new scale takes effect only once it is marked dirty and the transform is updated; the
  // distances are then worked out again.
  big->m_bScaleDirty = true;
  big->UpdateTransform();
  // Without this check the ratios below would also hold if all the distances were zero.
  EXPECT_GT(small->GetViewDistanceSq(), 0.0f);
  // These are squared distances, so a doubled scale makes them four times as large.
  EXPECT_NEAR(big->GetViewDistanceSq(), 4.0f * small->GetViewDistanceSq(), 1e-2f);
  EXPECT_NEAR(big->GetGizmoDistanceSq(), 4.0f * small->GetGizmoDistanceSq(), 1e-2f);
  // far (4) against near (1): four times the distance.
  EXPECT_NEAR(small->GetViewDistanceSq(), 16.0f * small->GetGizmoDistanceSq(), 1e-2f);

  // An unknown range name gives distance 0 and does not fall back to a default.
  auto hidden = Make(Body(), "nil", ", 'nowhere'");
  EXPECT_EQ(hidden->GetViewDistanceSq(), 0.0f);
}

TEST_F(GizmoContourObjectTest, OnlyBoxesWithADiagonalOverTenGetAShadowBox) {
  const struct {
    D3DXVECTOR3 m_vBoxMax;
    // With the other corner at the origin the diagonals are exactly 10, about 10.39 and about
    // 3.46. The limit itself is not enough for a shadow box.
    bool m_bShadowBox;
  } cases[] = {{{10, 0, 0}, false}, {{6, 6, 6}, true}, {{2, 2, 2}, false}};
  int n = 0;
  for (const auto& c : cases) {
    // The running number gives each box a model name of its own.
    const std::string model = m_Env.Model("shadow" + std::to_string(n++), {TownBodyNode("Body", 4)}, c.m_vBoxMax);
    auto object = Make(model, "nil");
    EXPECT_EQ(object->GetBox() != nullptr, c.m_bShadowBox) << c.m_vBoxMax.x << " " << c.m_vBoxMax.y;
  }
}

TEST_F(GizmoContourObjectTest, AReflectedObjectLeavesTheReflectionListWithItsLife) {
  auto reflected = Make(Body(), "nil", ", 'far', true");
  auto plain = Make(Body(), "nil", ", 'far', false");
  EXPECT_TRUE(reflected->IsReflected());
  ASSERT_EQ(m_Reflection.size(), 1u);
  EXPECT_EQ(m_Reflection.front(), static_cast<CReflRenderObject*>(reflected.get()));
  // The list holds plain pointers, so an object that stayed in it after its end would leave a
  // dangling entry. The unreflected object is still alive here, so an empty list also shows that
  // it was never added.
  reflected.reset();
  EXPECT_TRUE(m_Reflection.empty());
}

}  // namespace
