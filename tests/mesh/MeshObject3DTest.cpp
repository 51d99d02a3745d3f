// Mesh render objects without a device: the level of detail from the camera distance,
// the frame animation with root motion along the model's track, frame wrapping, box picks,
// the world box and the frustum flag, and placement by a matrix.
#include "mesh/MeshObject3D.h"

#include <gtest/gtest.h>

#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/GdlFixture.h"

using namespace nGdlTest;

namespace {

// Vertices and indices stay in memory and no textures are loaded, so a model can be built with no
// device present.
constexpr int kFlags = GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES;

// Terrain of one height everywhere, which a test sets through m_fHeight before it moves or places
// an object.
class CFlatGround : public iHeightMap {
 public:
  ~CFlatGround() noexcept override = default;  // a test fixture member: must not throw
  float GetHeight(float /*x*/, float /*z*/) override { return m_fHeight; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
  float m_fHeight = 0;
};

// Supplies the terrain that mesh objects ask for their height, and writes model files for them.
// The objects are locals of the test bodies, so they are destroyed before TearDown kills the
// camera and the model cache.
class MeshObject3DTest : public ::testing::Test {
 protected:
  void SetUp() override { iHeightMap::SetInstance(&m_Ground); }
  void TearDown() override {
    // The instance points at a member of this fixture and must not outlast it.
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CCamera>();
    KillSingleton<CMO3DManager>();
  }

  std::string Write(const std::string& name, const ST_GDL_MODEL_DESC& desc) {
    return WriteModel(m_Files.Dir(), name, desc);
  }

  // An animated quad of frameCount frames whose track moves x by 1 per frame (the file
  // stores half of it) over trackPoints points.
  std::string Walker(int frameCount, int trackPoints) {
    ST_GDL_MODEL_DESC desc;
    desc.m_Nodes = {AnimatedQuad("walker", -1, -1, 1, 1, 0, {0}, std::vector<ST_GDL_FRAME_DESC>(frameCount))};
    // Point i is stored as x = 0.5 * i and becomes i when loaded. The y of 7 * i is there to show
    // that the track's height is ignored.
    for (int i = 0; i < trackPoints; ++i) desc.m_Track.insert(desc.m_Track.end(), {0.5f * i, 7.0f * i, 0});
    // Only trackPoints goes into the name, so within one test walkers with equal track points must
    // have equal frame counts too.
    return Write("walker" + std::to_string(trackPoints), desc);
  }

  CFileSystemEnv m_Files;
  CFlatGround m_Ground;
};

}  // namespace

TEST_F(MeshObject3DTest, TheLevelOfDetailIsTheCameraDistanceOverTen) {
  ST_GDL_NODE_DESC node = StaticQuad("quad", -1, -1, 1, 1);
  // A second index buffer of one triangle, with its own group below, gives the model a second
  // level of detail.
  node.m_IndexBuffers.push_back({0, 1, 2});
  node.m_Groups.push_back({Material(1)});
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {node};
  CMeshObject3D object(Write("lods", desc), nullptr, kFlags);
  EXPECT_EQ(object.m_nLodCount, 2);
  CCamera* camera = CSingleton<CCamera>::Instance();
  // The level is the whole part of distance / 10: 9.99 gives 0, 25 gives 2. It is not limited by
  // the model's two levels but stops at 1000000, which keeps a distance like 1e30 within an int.
  for (const auto& [distance, lod] : {std::pair{0.0f, 0}, {9.99f, 0}, {10.0f, 1}, {25.0f, 2}, {1e30f, 1000000}}) {
    camera->m_vPosition = D3DXVECTOR3(0, 0, -distance);
    object.Update(0);
    EXPECT_EQ(object.m_nCurrentLod, lod) << distance;
  }
  // Level 2 of a model with two groups is its last group.
  camera->m_vPosition = D3DXVECTOR3(0, 25, 0);
  // The camera is now 25 above the object, so height counts in the distance as well. 25 / 10 gives
  // level 2, past the last group (index 1), and the single triangle of that group is what gets
  // counted.
  object.Update(0);
  EXPECT_EQ(object.GetTriangleCount(), 1);
}

TEST_F(MeshObject3DTest, RootMotionFollowsTheTrackTurnedByTheYaw) {
  const struct {
    float m_fYaw;
    D3DXVECTOR2 m_vStep;
  } cases[] = {{0, {1, 0}}, {90, {0, -1}}, {180, {-1, 0}}};
  // m_vStep holds the expected x and z of one step. A positive yaw turns +x towards -z, so 90
  // degrees walks along -z. The three cases share one model file, and each has a new object
  // starting at the origin.
  const std::string name = Walker(10, 10);
  for (const auto& c : cases) {
    CMeshObject3D object(name, nullptr, kFlags);
    object.m_bRootMotion = true;
    object.m_vRotation.y = c.m_fYaw;
    m_Ground.m_fHeight = 3;
    for (int step = 1; step <= 10; ++step) {
      object.FixedUpdate();
      // Frames 1 to 9 each add 1. Going from frame 9 to 0 by the track would be a jump of -9 and
      // would throw the walker back to its start on every loop.
      const int moved = step < 10 ? step : 9;  // the step back to frame 0 does not move
      EXPECT_EQ(object.m_nCurrentFrame, step % 10) << "yaw " << c.m_fYaw;
      EXPECT_NEAR(object.m_vPosition.x, c.m_vStep.x * moved, 1e-4) << "yaw " << c.m_fYaw << " step " << step;
      EXPECT_NEAR(object.m_vPosition.z, c.m_vStep.y * moved, 1e-4) << "yaw " << c.m_fYaw << " step " << step;
    }
    EXPECT_FLOAT_EQ(object.m_vPosition.y, 3.0f) << "the terrain gives the height, not the track";
  }
}

TEST_F(MeshObject3DTest, AnimationStopsMovingWhereTheTrackEndsAndWhenFrozen) {
  CMeshObject3D shortTrack(Walker(10, 3), nullptr, kFlags);
  shortTrack.m_bRootMotion = true;
  // Three points cover frames 0 to 2, giving the moves 0 to 1 and 1 to 2. The later frames play
  // without moving the object, and so does the wrap to frame 0.
  for (int step = 0; step < 10; ++step) shortTrack.FixedUpdate();
  EXPECT_NEAR(shortTrack.m_vPosition.x, 2.0f, 1e-4) << "only frames 1 and 2 have track points";

  CMeshObject3D frozen(Walker(10, 10), nullptr, kFlags);
  frozen.m_bRootMotion = true;
  frozen.m_bAnimate = false;
  // With m_bAnimate off the fixed update leaves the frame alone; the direct StepAnimation below
  // advances it and still applies the root motion.
  frozen.FixedUpdate();
  EXPECT_EQ(frozen.m_nCurrentFrame, 0);
  frozen.StepAnimation();  // an owner's step ignores the animate flag
  EXPECT_EQ(frozen.m_nCurrentFrame, 1);
  EXPECT_NEAR(frozen.m_vPosition.x, 1.0f, 1e-4);
}

TEST_F(MeshObject3DTest, AdvanceFrameWrapsOnceEitherWay) {
  CMeshObject3D object(Walker(10, 0), nullptr, kFlags);
  // Each entry is start, delta and result with 10 frames: 0 - 1 wraps to 9, and 8 + 3 = 11 wraps
  // to 1. No delta here exceeds the frame count, so a single wrap is enough.
  for (const auto& [from, delta, to] : {std::tuple{0, -1, 9}, {8, 3, 1}, {4, 5, 9}, {9, 1, 0}, {3, 0, 3}}) {
    object.m_nCurrentFrame = from;
    object.AdvanceFrame(delta);
    EXPECT_EQ(object.m_nCurrentFrame, to) << from << " + " << delta;
  }
  ST_GDL_MODEL_DESC still;
  still.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  CMeshObject3D staticObject(Write("still", still), nullptr, kFlags);
  // A static model has no other frame to go to, so even a delta of 5 leaves it at 0.
  staticObject.AdvanceFrame(5);
  EXPECT_EQ(staticObject.m_nCurrentFrame, 0);
}

TEST_F(MeshObject3DTest, PickBoxHitsOnlyTheFrontOfTheBoxTriangles) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  const float min[3] = {-1, 0, -1}, max[3] = {1, 2, 1};
  nModelWrite::SetBoxFromBounds(desc, min, max);
  // Every box triangle is the bottom side, whose front faces down.
  for (auto& triangle : desc.m_BoxTriangles) {
    // The order 0, 2, 1 sets which side is the front. With all triangles alike, no other side of
    // the box can catch a ray and hide a wrong answer.
    triangle[0] = 0;
    triangle[1] = 2;
    triangle[2] = 1;
  }
  CBaseMeshObject3D object(Write("floor", desc), nullptr, kFlags);
  const D3DXVECTOR3* corners = object.GetBoxCorners();
  EXPECT_FLOAT_EQ(object.GetHeight(), 2.0f);
  EXPECT_TRUE(object.PickBox({0.5f, -5, -0.5f}, {0, 1, 0}, corners)) << "from below";
  EXPECT_FALSE(object.PickBox({0.5f, 5, -0.5f}, {0, -1, 0}, corners)) << "from above, through the back";
  EXPECT_FALSE(object.PickBox({3, -5, 0}, {0, 1, 0}, corners)) << "beside";
  // The caller's corners are used, e.g. the box moved into the world.
  D3DXVECTOR3 moved[8];
  // The object itself stays put; only the corners passed in move by 10 in x, and the ray moves
  // with them from 0.5 to 10.5.
  for (int i = 0; i < 8; ++i) moved[i] = corners[i] + D3DXVECTOR3(10, 0, 0);
  EXPECT_TRUE(object.PickBox({10.5f, -5, -0.5f}, {0, 1, 0}, moved));
}

TEST_F(MeshObject3DTest, TheWorldBoxFollowsTheTransformAndDecidesTheFrustumFlag) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)};
  const float min[3] = {-0.5f, -0.5f, 0.25f}, max[3] = {0.5f, 0.5f, 0.75f};
  nModelWrite::SetBoxFromBounds(desc, min, max);
  // The camera's identity matrices see x and y in -1 .. 1 and z in 0 .. 1.
  CMeshObject3D object(Write("boxed", desc), nullptr, kFlags);
  // The flag is already valid after construction, before any Update: the box lies wholly inside
  // the visible range.
  EXPECT_TRUE(object.m_bInFrustum);
  object.SetPosition(D3DXVECTOR3(10, 0, 0));
  object.Update(0);
  // 10 - 0.5 = 9.5 in x, far outside -1 .. 1. These values are exact in binary, so comparing with
  // == is sound.
  EXPECT_EQ(object.GetWorldBox()[0], D3DXVECTOR3(9.5f, -0.5f, 0.25f));
  EXPECT_FALSE(object.m_bInFrustum);
  EXPECT_FALSE(object.IsPickable());
  ASSERT_EQ(object.GetSubObjectCount(), 1);
  EXPECT_EQ(object.GetSubObject(0)->GetWorldPivot(), D3DXVECTOR3(10, 0, 0));
}

TEST_F(MeshObject3DTest, PlaceByMatrixStandsTheObjectOnTheGroundFacingTheMatrix) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  CMeshObject3D object(Write("placed", desc), nullptr, kFlags);
  m_Ground.m_fHeight = 4;
  D3DXMATRIX turn, move, placement;
  D3DXMatrixRotationY(&turn, D3DX_PI / 2);
  D3DXMatrixTranslation(&move, 5, 100, 3);
  // Turn first, then move: with row vectors the translation stays (5, 100, 3). The other order
  // would rotate the translation too.
  D3DXMatrixMultiply(&placement, &turn, &move);
  object.PlaceByMatrix(placement);
  EXPECT_NEAR(object.m_vPosition.x, 5, 1e-4);
  // The matrix asks for a height of 100, but the terrain's 4 wins. The yaw comes back in degrees,
  // 90 for the quarter turn.
  EXPECT_NEAR(object.m_vPosition.y, 4, 1e-4);
  EXPECT_NEAR(object.m_vPosition.z, 3, 1e-4);
  EXPECT_NEAR(object.m_vRotation.y, 90, 1e-3);
  // _42 is the y translation of a row-vector matrix, so the local world matrix already contains
  // the ground height without an Update.
  EXPECT_NEAR(object.GetLocalWorld()._42, 4, 1e-4);
  EXPECT_FALSE(object.m_bGroundPlacementChanged);
}
