// Loading ".gdl" models without a device: the header, track and box, the counts over a
// node tree, ray tests against the kept geometry, the block each node gets, and the
// errors of a missing or foreign file.
#include "mesh/GdlModel.h"

#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/GameException.h"
#include "mesh/GdlShaderAnim.h"
#include "mesh/GdlSoftAnim.h"
#include "mesh/GdlStaticMesh.h"
#include "mesh/GdlTweenAnim.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/GdlFixture.h"

using namespace nGdlTest;

namespace {

class GdlModelTest : public ::testing::Test {
 protected:
  // One test changes m_bTweening in the configuration, which is shared by the process. Dropping it
  // here keeps that value from reaching the next test.
  void TearDown() override { KillSingleton<CConfig>(); }

  std::string Write(const std::string& name, const ST_GDL_MODEL_DESC& model) {
    return WriteModel(m_Files.Dir(), name, model);
  }

  CFileSystemEnv m_Files;
};

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

TEST_F(GdlModelTest, WithoutABoxTheCornersAndHeightAreZeroAndTheTrackIsDoubled) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  // Six floats are two points. Loading doubles each coordinate, so (-0.5, 0, 4) comes back as (-1,
  // 0, 8).
  desc.m_Track = {1, 2, 3, -0.5f, 0, 4};
  CGdlModel model(Write("nobox", desc), GDL_KEEP_GEOMETRY);
  for (const D3DXVECTOR3& corner : model.m_vBoxCorners) EXPECT_EQ(corner, D3DXVECTOR3(0, 0, 0));
  // The three corner numbers joined by OR are 0 only when each of them is 0.
  for (const auto& triangle : model.m_BoxTriangles) EXPECT_EQ(triangle[0] | triangle[1] | triangle[2], 0);
  ASSERT_EQ(model.m_Track.size(), 2u);
  EXPECT_EQ(model.m_Track[0], D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(model.m_Track[1], D3DXVECTOR3(-1, 0, 8));

  // The second half turns the description round, a box and no track, to show that neither needs
  // the other.
  desc.m_Track.clear();
  const float min[3] = {-1, 0, -2}, max[3] = {1, 3, 2};
  nModelWrite::SetBoxFromBounds(desc, min, max);
  CGdlModel boxed(Write("box", desc), GDL_KEEP_GEOMETRY);
  EXPECT_TRUE(boxed.m_Track.empty());
  // Corner 0 is the minimum and corner 7 the maximum. Corner 4 differs from corner 0 in y, so
  // their difference is the height, here 3 - 0.
  EXPECT_EQ(boxed.m_vBoxCorners[0], D3DXVECTOR3(-1, 0, -2));
  EXPECT_EQ(boxed.m_vBoxCorners[7], D3DXVECTOR3(1, 3, 2));
  EXPECT_FLOAT_EQ(boxed.m_vBoxCorners[4].y - boxed.m_vBoxCorners[0].y, 3.0f);
  // Bit 0 of the file flags is set for a file that carries a box.
  EXPECT_EQ(boxed.m_nFileFlags & 1, 1u);
}

TEST_F(GdlModelTest, CountsCoverTheWholeNodeTree) {
  // A static root with two levels of detail and an animated child with 10 frames.
  ST_GDL_NODE_DESC root = StaticQuad("root", -1, -1, 1, 1);
  // A second, coarser level over the same four vertices: one triangle instead of two.
  root.m_IndexBuffers.push_back({0, 1, 2});
  root.m_Groups.push_back({Material(1)});
  // Ten frames over two keys, so a count taken from the keys by mistake would not give the 10
  // expected below.
  std::vector<ST_GDL_FRAME_DESC> frames(10);
  root.m_Children = {AnimatedQuad("child", 0, 0, 1, 1, 0, {0, 1}, frames)};
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {root, StaticQuad("second", 2, 2, 3, 3)};
  CGdlModel model(Write("tree", desc), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  EXPECT_EQ(model.GetFrameCount(), 10);
  EXPECT_EQ(model.GetLodCount(), 2);
  // Three nodes of 4 vertices each. The child's two keys are two positions of the same 4 vertices
  // and do not count twice.
  EXPECT_EQ(model.GetVertexCount(), 12);
  // Level 0 adds 2 + 2 + 2 triangles. At level 1 the root gives 1 and the other two stay on their
  // only level, 1 + 2 + 2. Level 9 is past the end for each node, so each gives its coarsest and
  // the sum is 5 again.
  EXPECT_EQ(model.GetTriangleCount(0), 6);
  EXPECT_EQ(model.GetTriangleCount(1), 5);  // the root's coarse level; the others have one level
  EXPECT_EQ(model.GetTriangleCount(9), 5);
  ASSERT_EQ(model.m_Nodes.size(), 2u);
  EXPECT_EQ(model.m_Nodes[0]->m_sName, "root");
  ASSERT_EQ(model.m_Nodes[0]->m_Children.size(), 1u);
  EXPECT_EQ(model.m_Nodes[0]->m_Children[0]->m_sName, "child");
  EXPECT_EQ(model.m_Nodes[0]->m_Children[0]->m_nFrameCount, 10u);
}

// The moving node has a single key and a single frame and still gets an animated block. Without
// GDL_HW_ANIMATION that is the soft one even though tweening is available; with the flag,
// m_bTweening decides between the tween and the shader block.
TEST_F(GdlModelTest, TheBlockFollowsTheFramesTheFlagsAndTheTweeningCapability) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("still", 0, 0, 1, 1), AnimatedQuad("moving", 0, 0, 1, 1, 0, {0}, {{0, 0}})};
  const std::string name = Write("blocks", desc);
  struct {
    int m_nFlags;
    std::uint8_t m_bTweening;
    bool (*m_pfnIsExpected)(const ST_BASE_MESH*);
  } const cases[] = {
      {GDL_KEEP_GEOMETRY, 1, [](const ST_BASE_MESH* b) { return dynamic_cast<const ST_SOFT_ANIM*>(b) != nullptr; }},
      {GDL_KEEP_GEOMETRY | GDL_HW_ANIMATION, 1,
       [](const ST_BASE_MESH* b) { return dynamic_cast<const ST_VIDEO_TWEEN_ANIM*>(b) != nullptr; }},
      {GDL_KEEP_GEOMETRY | GDL_HW_ANIMATION, 0,
       [](const ST_BASE_MESH* b) { return dynamic_cast<const ST_VIDEO_SHAD_ANIM*>(b) != nullptr; }},
  };
  for (const auto& c : cases) {
    // Has to be set before the model is built, because the block is chosen while loading.
    CSingleton<CConfig>::Instance()->m_bTweening = c.m_bTweening;
    CGdlModel model(name, c.m_nFlags);
    EXPECT_NE(dynamic_cast<const ST_STATIC_MESH*>(model.m_Nodes[0]->m_pMesh.get()), nullptr);
    EXPECT_TRUE(c.m_pfnIsExpected(model.m_Nodes[1]->m_pMesh.get())) << "flags " << c.m_nFlags;
  }
}

TEST_F(GdlModelTest, RayTestsUseTheCoarsestLevelAndTheFramesKey) {
  // The static quad spans x -1..1 at z 0; the animated quad's key 1 moves it to x 4..6.
  ST_GDL_NODE_DESC still = StaticQuad("still", -1, -1, 1, 1);
  // The full quad goes in front as the finer level; the entry StaticQuad made moves to the back
  // and is then cut down to the coarse one.
  still.m_IndexBuffers.insert(still.m_IndexBuffers.begin(), {0, 1, 2, 0, 2, 3});
  still.m_IndexBuffers.back() = {0, 1, 2};  // the coarse level keeps only the upper-left half
  still.m_Groups = {{Material(2)}, {Material(1)}};
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {still};
  CGdlModel model(Write("rays", desc), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  const D3DXVECTOR3 forward(0, 0, 1);
  // The coarse triangle has corners (-1, -1), (-1, 1) and (1, 1), so it covers the points with y
  // >= x: (-0.5, 0.5) is inside, (0.5, -0.5) is not.
  EXPECT_TRUE(model.IntersectRay({-0.5f, 0.5f, -5}, forward, Identity(), 0));
  EXPECT_FALSE(model.IntersectRay({0.5f, -0.5f, -5}, forward, Identity(), 0)) << "only in the finer level";
  EXPECT_FALSE(model.IntersectRay({-0.5f, 0.5f, 5}, -forward, Identity(), 0)) << "the back side";
  // The same ray as the miss above, so the reversed test is shown to take the faces the plain one
  // skips.
  EXPECT_TRUE(model.IntersectRayReversed({-0.5f, 0.5f, 5}, -forward, Identity(), 0));
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 10, 0, 0);
  // With the model moved by 10, x 9.5 is -0.5 in its own space, the point that was hit before.
  EXPECT_TRUE(model.IntersectRay({9.5f, 0.5f, -5}, forward, moved, 0));

  ST_GDL_MODEL_DESC animated;
  // Frame 0 stands on key 0, frame 1 on key 1, and frame 2 half way from key 0 to key 1.
  animated.m_Nodes = {AnimatedQuad("moving", -1, -1, 1, 1, 0, {0, 5}, {{0, 0}, {1, 0}, {0, 0.5f}})};
  CGdlModel anim(Write("animrays", animated), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  EXPECT_TRUE(anim.IntersectRay({0, 0, -5}, forward, Identity(), 0));
  EXPECT_FALSE(anim.IntersectRay({5, 0, -5}, forward, Identity(), 0));
  EXPECT_TRUE(anim.IntersectRay({5, 0, -5}, forward, Identity(), 1));
  // Drawn half way, the quad would span x 1.5..3.5 and this ray at x 0 would miss. It hits because
  // only key 0 is tested and the tween is ignored.
  EXPECT_TRUE(anim.IntersectRay({0, 0, -5}, forward, Identity(), 2)) << "a tweened frame tests its key k";
  // Frame 99 is held to frame 2, which uses key 0. The miss at x 5 and the hit at x 0 together
  // rule out both key 1 and a plain "no hit".
  EXPECT_FALSE(anim.IntersectRay({5, 0, -5}, forward, Identity(), 99)) << "a frame past the end is the last";
  EXPECT_TRUE(anim.IntersectRay({0, 0, -5}, forward, Identity(), 99));
}

// The two kinds of node differ on purpose in this test: a static node without geometry answers "no
// hit", an animated one throws. Callers that ray test animated models must load them with
// GDL_KEEP_GEOMETRY.
TEST_F(GdlModelTest, WithoutKeptGeometryAnimatedRayTestsRaiseAndStaticOnesMiss) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("still", -1, -1, 1, 1)};
  CGdlModel still(Write("still", desc), GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES);
  EXPECT_FALSE(still.IntersectRay({0, 0, -5}, {0, 0, 1}, Identity(), 0));

  desc.m_Nodes = {AnimatedQuad("moving", -1, -1, 1, 1, 0, {0}, {{0, 0}})};
  CGdlModel anim(Write("moving", desc), GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES);
  try {
    anim.IntersectRay({0, 0, -5}, {0, 0, 1}, Identity(), 0);
    FAIL() << "no exception";
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("Нет сетки", 0), 0u) << e;
  }
}

TEST_F(GdlModelTest, FlagsSixKeepGeometryForRayTestsAndLoadNoTextures) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  // No such file exists. The load has to succeed all the same, keeping the name and leaving the
  // texture pointer null.
  desc.m_Nodes[0].m_Groups[0][0].m_sTexture = "missing.dds";
  CGdlModel model(Write("six", desc), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  const ST_MATERIAL& material = model.m_Nodes[0]->m_Groups[0][0];
  EXPECT_EQ(material.m_sTextureName, "missing.dds");
  EXPECT_EQ(material.m_pTexture, nullptr);
  EXPECT_EQ(model.m_Nodes[0]->m_pMesh->m_pVertexBuffer, nullptr);
  EXPECT_TRUE(model.IntersectRay({0, 0, -5}, {0, 0, 1}, Identity(), 0));
  model.Render(0, 0);  // no device buffers: nothing to draw, nothing touched
}

TEST_F(GdlModelTest, AMissingOrForeignFileIsNamedInTheError) {
  const std::string missing = m_Files.Dir() + "absent";
  std::string message;
  // The exception is caught inside the callback, so that RecordMissingFiles returns normally with
  // its list and the message can be compared afterwards.
  const std::vector<std::string> reported = RecordMissingFiles([&] {
    try {
      CGdlModel model(missing, GDL_KEEP_GEOMETRY);
    } catch (const CGameException& e) {
      message = e;
    }
  });
  // The missing file is reported once, under its full name with the ending.
  EXPECT_EQ(reported, std::vector<std::string>{missing + ".gdl"});
  EXPECT_EQ(message.rfind("Невозможно открыть файл - " + missing + ".gdl", 0), 0u) << message;

  // Long enough to be read as a header but starting with other letters. The error gives the model
  // name without ".gdl", unlike the one for a missing file above.
  WriteBytes(m_Files.Dir() + "foreign.gdl", {'G', 'M', 'D', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  try {
    CGdlModel model(m_Files.Dir() + "foreign", GDL_KEEP_GEOMETRY);
    FAIL() << "no exception";
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind(m_Files.Dir() + "foreign - не gdl-файл", 0), 0u) << e;
  }
}

// The first letter is t for a tween other than 0 and n otherwise. The second is s when red, green
// or blue of the specular colour is above 0; alpha does not count, so (0, 0, 0, 1) gives n.
TEST_F(GdlModelTest, TheShaderBlockChoosesTheMaterialEffectByTweenAndSpecular) {
  const struct {
    float m_fTween;
    D3DCOLORVALUE m_Specular;
    const char* m_szEffect;
  } cases[] = {
      {0.5f, {0, 0, 0, 1}, "tn"}, {0.5f, {0, 0, 0.1f, 0}, "ts"}, {0, {0, 0, 0, 1}, "nn"},
      {0, {0.2f, 0, 0, 0}, "ns"}, {0, {0, 1, 0, 0}, "ns"},
  };
  for (const auto& c : cases) {
    ST_MATERIAL material;
    material.m_Material.Specular = c.m_Specular;
    EXPECT_STREQ(ST_VIDEO_SHAD_ANIM::EFFECT_NAMES[ST_VIDEO_SHAD_ANIM::ChooseEffect(material, c.m_fTween)],
                 c.m_szEffect);
  }
}
