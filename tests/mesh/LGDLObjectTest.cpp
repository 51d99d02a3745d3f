// Layered models read from real ".lgdl", ".trk" and ".gdl" files in a temporary game
// folder, on the offscreen device: layers and groups, the root track, the load flags a
// layer texture adds, the frame count and union box over the models, root motion, ray tests
// on the first model of each group; the factory's choice by ending; and animation stacks
// made from a script list.
#include "mesh/LGDLObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/StackAnim.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/Texture.h"
#include "script/Table.h"
#include "tests/mesh/SkinFixtures.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tools/model/write/GdlWriter.h"

namespace {

using nModelWrite::ST_GDL_MODEL_DESC;
using nModelWrite::ST_GDL_NODE_DESC;

// One triangle facing -z in the plane z = 0 over x0..x0+1, y 0..1; with frames > 0 a node
// of that many frames over two equal keys. The box is min .. max.
std::string Model(int frames, float x0, const float min[3], const float max[3]) {
  ST_GDL_MODEL_DESC model;
  ST_GDL_NODE_DESC node;
  node.m_sName = "n";
  node.m_IndexBuffers = {{0, 1, 2}};
  const float corners[3][3] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0, 1, 0}};
  // Static nodes carry whole vertices. Animated ones keep the texture coordinates apart, since
  // they are the same for each key, and only positions and normals per key.
  if (frames == 0) {
    for (const auto& c : corners) {
      nModelWrite::ST_GDL_STATIC_VERTEX v;
      std::copy(c, c + 3, v.m_Position);
      node.m_Vertices.push_back(v);
    }
  } else {
    node.m_Uv = {0, 0, 1, 0, 0, 1};
    std::vector<nModelWrite::ST_GDL_KEY_VERTEX> key;
    for (const auto& c : corners) {
      nModelWrite::ST_GDL_KEY_VERTEX v;
      std::copy(c, c + 3, v.m_Position);
      key.push_back(v);
    }
    // Both keys are equal, so the triangle stays in place whatever frame is shown, and only the
    // frame count differs between the models.
    node.m_Keys = {key, key};
    node.m_Frames.assign(static_cast<std::size_t>(frames), nModelWrite::ST_GDL_FRAME_DESC{});
  }
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = 1;
  node.m_Groups = {{material}};
  model.m_Nodes = {node};
  // The box is given by the caller and need not fit the triangle, so the box tests can use sizes
  // that have nothing to do with the geometry.
  nModelWrite::SetBoxFromBounds(model, min, max);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  // Built from iterators, so zero bytes in the model stay part of the string.
  return std::string(bytes.begin(), bytes.end());
}

// The unit box is 2 high and the long one 2.5, while their union is 3. A height of 2 can therefore
// come only from the unit box.
constexpr float kUnitMin[3] = {-1, -1, -1};
constexpr float kUnitMax[3] = {1, 1, 1};
constexpr float kLongMin[3] = {0, -2, 0};
constexpr float kLongMax[3] = {3, 0.5f, 2};

constexpr const char* kEffect = "technique T0 { pass P0 { } }";

// The game folder: effects, a texture, models body (20 frames), sword (30 frames), shield
// (static), far (a triangle at x 10) and the layered descriptions.
class LGDLObjectTest : public ::testing::Test {
 protected:
  // Some entries exist for one test each: "knight.lgdl.gdl" is what a plain model named
  // "knight.lgdl" opens, "broken" names a model that is not there, and "notable" is a script
  // without the LGDL table. In "walk.trk" the first number is the count of points.
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("plain.fx", kEffect)
        .Add("other.fx", kEffect)
        .Add("skin.tga", MakeSolidTga(4, 4, 0xFF808080u))
        .Add("body.gdl", Model(20, 0, kUnitMin, kUnitMax))
        .Add("sword.gdl", Model(30, 0, kLongMin, kLongMax))
        .Add("shield.gdl", Model(0, 0, kUnitMin, kUnitMax))
        .Add("far.gdl", Model(0, 10, kUnitMin, kUnitMax))
        .Add("knight.lgdl.gdl", Model(0, 0, kUnitMin, kUnitMax))
        .Add("walk.trk", "2 10 20 30\n40 50 60")
        .Add("knight.lgdl",
             "LGDL = { Track = 'walk.trk',\n"
             "  '', { 'plain', { 'body' } },\n"
             "  'skin.tga', { 'plain', { 'sword', 'shield' }, 'other', { 'far' } } }")
        .Add("bare.lgdl", "LGDL = { Track = '', '', { 'plain', { 'body', 'sword' } } }")
        .Add("firstonly.lgdl", "LGDL = { Track = '', '', { 'plain', { 'far', 'shield' } } }")
        .Add("secondgroup.lgdl", "LGDL = { Track = '', '', { 'plain', { 'far' }, 'other', { 'shield', 'far' } } }")
        .Add("short.lgdl", "LGDL = { Track = 'walk.trk', '', { 'plain', { 'body' } } }")
        .Add("broken.lgdl", "LGDL = { Track = '', '', { 'plain', { 'body', 'missing' } } }")
        .Add("notable.lgdl", "Something = 1")
        .Add("hero0.skm", skin_fixture::Skm(skin_fixture::OneSkeleton({skin_fixture::ST_QUAD{}})))
        .Add("walk.ska", skin_fixture::Ska({skin_fixture::Track(1, 5)}));
    // The files have to be added before this, and the archive object is created after it.
    m_Env.Mount();
    new fs::FileSystemArchive;
  }
  void TearDown() override {
    // Every object gave its models back.
    if (CSingleton<CMO3DManager>::m_instance != nullptr) {
      EXPECT_EQ(CSingleton<CMO3DManager>::m_instance->GetCount(), 0u);
    }
    KillSingleton<CMO3DManager>();
  }

  // Declared before m_Script, so the script environment is destroyed first and the render
  // environment after it.
  CRenderTestEnv m_Env{64, 64};
  CScriptEnv m_Script;
};

// The layer and group are reached by stepping iterators from the start, with no range check. Both
// numbers must exist and the group must hold at least one model.
const CGdlModel* FirstModel(const CLGDLObject& object, int layer, int group) {
  auto l = object.GetLayers().begin();
  std::advance(l, layer);
  auto g = l->m_Groups.begin();
  std::advance(g, group);
  return g->m_Models.front();
}

TEST_F(LGDLObjectTest, LayersGroupsTrackAndTheFlagsALayerTextureAdds) {
  // The object is named without its ending; ".lgdl" is added when it is read.
  CLGDLObject knight("knight", GDL_KEEP_GEOMETRY);
  EXPECT_EQ(knight.m_sName, "knight");
  ASSERT_EQ(knight.GetLayers().size(), 2u);
  // An empty texture name in the description leaves the layer without a texture, and its models
  // then keep the flags they were asked for. The second layer has one, so its models are loaded
  // with GDL_NO_TEXTURES added.
  EXPECT_EQ(knight.GetLayers().front().m_pTexture, nullptr);
  EXPECT_NE(knight.GetLayers().back().m_pTexture, nullptr);
  EXPECT_EQ(knight.GetLayers().back().m_Groups.size(), 2u);
  EXPECT_EQ(FirstModel(knight, 0, 0)->GetLoadFlags(), GDL_KEEP_GEOMETRY);
  EXPECT_EQ(FirstModel(knight, 1, 0)->GetLoadFlags(), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  EXPECT_EQ(knight.GetModel(), FirstModel(knight, 0, 0));
  // The longest model sets the frame count: 30 from the sword against 20 from the body. The
  // vertices and triangles are summed instead, four models of 3 vertices and 1 triangle.
  EXPECT_EQ(knight.m_nFrameCount, 30);
  EXPECT_EQ(knight.GetVertexCount(), 12);
  EXPECT_EQ(knight.GetTriangleCount(), 4);

  ASSERT_EQ(knight.GetTrackLength(), 2);
  const D3DXVECTOR3* track = knight.GetTrackPoints();
  // The track values are divided by 20 and the second and third change places: 10 20 30 becomes x
  // 0.5, y 1.5, z 1.0.
  const float expected[2][3] = {{0.5f, 1.5f, 1.0f}, {2.0f, 3.0f, 2.5f}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(track[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(track[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(track[i].z, expected[i][2]);
  }

  // Union of (-1..1)^3 and x 0..3, y -2..0.5, z 0..2: corner 4y + 2x + z.
  const D3DXVECTOR3* box = knight.GetBoxCorners();
  // The bits of the corner number choose the side: 4 for y, 2 for x, 1 for z. Corner 5 is thus x
  // -1, y 1, z 2.
  for (int c = 0; c < 8; ++c) {
    EXPECT_FLOAT_EQ(box[c].x, (c & 2) ? 3.0f : -1.0f) << c;
    EXPECT_FLOAT_EQ(box[c].y, (c & 4) ? 1.0f : -2.0f) << c;
    EXPECT_FLOAT_EQ(box[c].z, (c & 1) ? 2.0f : -1.0f) << c;
  }
  // The height is the first model's, not the union's.
  EXPECT_FLOAT_EQ(knight.GetHeight(), 2.0f);
}

TEST_F(LGDLObjectTest, WithoutATrackFileEveryFrameGetsAZeroPoint) {
  CLGDLObject bare("bare", 0);
  EXPECT_EQ(bare.m_nFrameCount, 30);
  // One zero point for each of the 30 frames, so frame numbers can index the track without a
  // special case.
  ASSERT_EQ(bare.GetTrackLength(), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_FLOAT_EQ(bare.GetTrackPoints()[i].x, 0.0f);
    EXPECT_FLOAT_EQ(bare.GetTrackPoints()[i].z, 0.0f);
  }
}

// The model has more frames than the track has points. Movement must stop at the last point and
// start again when the frames wrap, without reading past the track.
TEST_F(LGDLObjectTest, FramesWrapAndRootMotionStopsWhereTheTrackEnds) {
  CLGDLObject walker("short", 0);  // 20 frames, 2 track points
  walker.m_bRootMotion = true;
  walker.m_vRotation.y = 90.0f;
  std::vector<float> xs, zs;
  // The first update already goes to frame 1, so entry i of the lists belongs to frame i + 1:
  // entry 18 is frame 19, entry 19 is frame 0 again and entry 20 is frame 1 of the second round.
  for (int step = 0; step < 21; ++step) {
    walker.FixedUpdate();
    xs.push_back(walker.m_vPosition.x);
    zs.push_back(walker.m_vPosition.z);
  }
  // Frame 1 steps by dx 1.5, dz 1.5 turned by 90 degrees: (1.5, -1.5); later frames lack points.
  EXPECT_NEAR(xs[0], 1.5f, 1e-5f);
  EXPECT_NEAR(zs[0], -1.5f, 1e-5f);
  EXPECT_NEAR(xs[18], 1.5f, 1e-5f);
  EXPECT_EQ(walker.m_nCurrentFrame, 1);  // 20 wrapped to 0 on step 20, then 1
  // The second round adds its 1.5 to the place reached in the first; wrapping to frame 0 does not
  // take the object back.
  EXPECT_NEAR(xs[20], 3.0f, 1e-5f);

  // With animation off an update leaves the frame where it is.
  walker.m_bAnimate = false;
  walker.FixedUpdate();
  EXPECT_EQ(walker.m_nCurrentFrame, 1);
}

TEST_F(LGDLObjectTest, RayTestsAskOnlyTheFirstModelOfEachGroup) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The ray passes through (0.25, 0.25), inside the triangle at x 0..1 and well away from the one
  // at x 10.
  const D3DXVECTOR3 origin(0.25f, 0.25f, -5.0f), direction(0, 0, 1);
  // Both facings are asked, so a miss means that the model was not tested and not that its
  // triangle was turned away.
  const auto hits = [&](CLGDLObject& object) {
    return object.IntersectRay(origin, direction, identity, 0) ||
           object.IntersectRayReversed(origin, direction, identity, 0);
  };
  // The shield here would be hit, but it is second in its group, so the object answers no.
  CLGDLObject firstOnly("firstonly", GDL_KEEP_GEOMETRY);  // far, then the triangle on the ray
  EXPECT_FALSE(hits(firstOnly));
  CLGDLObject secondGroup("secondgroup", GDL_KEEP_GEOMETRY);  // a second group starts with it
  EXPECT_TRUE(hits(secondGroup));
}

TEST_F(LGDLObjectTest, FailuresGiveBackWhatWasTaken) {
  // The body comes before the missing model in its group, so the constructor fails with a model
  // and an effect already taken. Its destructor does not run in that case, and the counts below
  // show that both were returned.
  const std::vector<std::string> missing =
      RecordMissingFiles([] { EXPECT_THROW(CLGDLObject("broken", 0), CGameException); });
  EXPECT_EQ(missing, std::vector<std::string>{"missing.gdl"});
  // A file without the table does not take the one an earlier file left.
  EXPECT_THROW(CLGDLObject("notable", 0), CGameException);
  EXPECT_EQ(EffectManager::Instance()->GetSharedCount(), 0u);
  EXPECT_EQ(CSingleton<CMO3DManager>::Instance()->GetCount(), 0u);
  CLGDLObject again("bare", 0);  // body is read afresh: nothing kept a reference
  EXPECT_EQ(again.m_nFrameCount, 30);
}

TEST_F(LGDLObjectTest, AChangeableEffectReplacesTheSharedOneOfTheFirstGroupUsingIt) {
  CLGDLObject knight("knight", 0);
  // A name that no group uses gives null and changes nothing.
  EXPECT_EQ(knight.MakeEffectChangeable("none"), nullptr);
  // The last group of the last layer is the one using "other". After the swap this pointer is only
  // compared, not followed.
  CEffect* shared = knight.GetLayers().back().m_Groups.back().m_pEffect;
  CEffect* changeable = knight.MakeEffectChangeable("other");
  ASSERT_NE(changeable, nullptr);
  EXPECT_NE(changeable, shared);
  EXPECT_EQ(knight.GetLayers().back().m_Groups.back().m_pEffect, changeable);
  EXPECT_EQ(EffectManager::Instance()->GetChangableCount(), 1u);
  // The drawing has to work with the replaced effect; reaching the end of the test is the whole
  // check.
  knight.DrawWithEffect(0);
}

TEST_F(LGDLObjectTest, TheFactoryTakesTheLayeredEndingInItsExactCaseOnly) {
  // The matched ending is taken off, so the object carries the name "knight".
  std::unique_ptr<CBaseMeshObject3D> layered(CreateMeshObject("knight.lgdl", "plain", 0));
  auto* knight = dynamic_cast<CLGDLObject*>(layered.get());
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(knight->m_sName, "knight");

  // In other letters the ending is not recognised and the name means a plain model. It is made
  // lower case only after that choice, which is why the model is called "knight.lgdl".
  std::unique_ptr<CBaseMeshObject3D> plain(CreateMeshObject("Knight.LGDL", "plain", 0));
  EXPECT_EQ(dynamic_cast<CLGDLObject*>(plain.get()), nullptr);
  ASSERT_NE(plain->GetModel(), nullptr);
  EXPECT_EQ(plain->GetModel()->GetName(), "knight.lgdl");

  // GetShared hands the test a reference of its own, returned by the Release at the end. The inner
  // block destroys the object first, while the effect is still held.
  CEffect* effect = EffectManager::Instance()->GetShared("plain");
  {
    // This call leaves the name as written, where CreateMeshObject makes it lower case.
    std::unique_ptr<CBaseMeshObject3D> asGiven(CreateMeshObjectWithEffect("Body", effect, 0));
    EXPECT_EQ(asGiven->GetModel()->GetName(), "Body");
    EXPECT_EQ(asGiven->GetEffect(), effect);
  }
  effect->Release();
}

TEST_F(LGDLObjectTest, SkinnedNamesMakeSkinnedObjects) {
  // The skinned form is recognised by the name with its parts between semicolons. The two factory
  // calls differ here as they do for plain models: one lowers the whole name, the other keeps it.
  std::unique_ptr<CBaseMeshObject3D> lowered(CreateMeshObject("Hero.skm;1;Walk.ska", "plain", 0));
  ASSERT_NE(dynamic_cast<SkinMeshObject*>(lowered.get()), nullptr);
  EXPECT_EQ(lowered->m_sName, "hero.skm;1;walk.ska");

  CEffect* effect = EffectManager::Instance()->GetShared("plain");
  {
    std::unique_ptr<CBaseMeshObject3D> asGiven(CreateMeshObjectWithEffect("Hero.skm;1;Walk.ska", effect, 0));
    ASSERT_NE(dynamic_cast<SkinMeshObject*>(asGiven.get()), nullptr);
    EXPECT_EQ(asGiven->m_sName, "Hero.skm;1;Walk.ska");
  }
  effect->Release();
}

TEST_F(LGDLObjectTest, StacksBuildTheirAnimationsFromTheScriptList) {
  // Four rows go in and three entries come out: no model called "nothing" is in the folder, and
  // its row is dropped without failing the stack.
  m_Script.Run("List = { {'knight.lgdl', 0, 10, 2}, {'shield', 0, 0, 0, 1}, {'nothing', 1}, "
               "{'bare.lgdl', 0, 2, 5, 9, 1} }");
  // The stack is given the address of this pointer and puts the animation it picks there.
  CSimpleAnimation* slot = nullptr;
  StackAnim stack(nScript::Table("List"), "plain", &slot, "hero");
  ASSERT_EQ(stack.GetEntries().size(), 3u);
  EXPECT_EQ(stack.GetTotalWeight(), 4);
  CSimpleAnimation* first = stack.GetEntries()[0].m_pAnimation.Get();
  EXPECT_EQ(first->m_sTag, "hero");
  // The track has points 0 and 1, so 1 is the last frame with a point, although the model itself
  // has more.
  EXPECT_EQ(first->GetLastFrame(), 1);  // held inside the two-point track
  auto* mesh = dynamic_cast<CLGDLObject*>(first->GetMesh());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetLoadFlags(), GDL_DEVICE_BUFFERS | GDL_KEEP_GEOMETRY | GDL_HW_ANIMATION);
  // The mesh must not advance frames by itself here, since the animation that owns it sets them.
  EXPECT_FALSE(mesh->m_bAnimate);
  EXPECT_EQ(stack.GetEntries()[2].m_pAnimation->GetLastFrame(), 5);  // the loop's end
  stack.Next(false);
  // The test does not depend on which animation was picked, only on it being one of the stack's
  // own. The slot was null before Next.
  EXPECT_TRUE(stack.Contains(slot));
}

}  // namespace
