// Skinned mesh objects drawn on the offscreen device and read back: parts posed by their
// bone keys, effect-pass draws that show only the skeleton parts, in-pass draws that show
// the matrix parts at their bones, the holder's own draws of a matrix part, the frame
// cycle, the level clamp, picking, the root track and the manager's life.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "mesh/MatrixMeshSubObject.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/SkinTrack.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "tests/mesh/SkinTestEnv.h"

using namespace skin_fixture;

namespace {

// Bone 0's quad at the top left, bone 1's at the top right (its key moves it to the bottom
// right), and a matrix part around the origin that its bone key puts at the bottom left.
ST_SKM_FILE PoseMesh() {
  ST_SKM_FILE file;
  file.skeletons.push_back(QuadSkeleton({{-2, 2, 10, 1}, {2, 2, 10, 1}}, 0));
  file.matrices.push_back(QuadMatrix({0, 0, 0, 1}, 1));
  file.box = nModelWrite::MakeSkmBox({-3, -3, 9}, {3, 3, 11});
  return file;
}

ST_SKA_KEY Moved(float x, float y, float z) {
  ST_SKA_KEY key;
  key.x = x;
  key.y = y;
  key.z = z;
  return key;
}

class SkinMeshObjectTest : public SkinDrawTest {
 protected:
  void AddFiles(CRenderTestEnv& env) override {
    ST_SKM_FILE lowDetail = PoseMesh();
    lowDetail.box = nModelWrite::MakeSkmBox({-1, -1, -1}, {1, 1, 1});
    env.Add("pose0.skm", Skm(PoseMesh()))
        .Add("pose1.skm", Skm(lowDetail))
        // The matrix part's key is negated with the part: -(2, 2, -10) puts it at (-2, -2, 10).
        .Add("pose.ska", Ska({Track(2, 40, [](int, int bone) { return bone == 1 ? Moved(0, -4, 0) : ST_SKA_KEY{}; }),
                              Track(1, 40, [](int, int) { return Moved(2, 2, -10); })}))
        // Frame 1 lifts bone 1's quad out of the file's box, to (2, -8, 10).
        .Add("lift.ska", Ska({Track(2, 40,
                                    [](int frame, int bone) {
                                      return bone == 1 ? Moved(0, frame == 1 ? -10.0f : -4.0f, 0) : ST_SKA_KEY{};
                                    }),
                              Track(1, 40, [](int, int) { return Moved(2, 2, -10); })}))
        .Add("walk.ska", Ska({Track(2, 3)}))
        .Add("walk.trk", "1 10 20 30");
  }
};

}  // namespace

TEST_F(SkinMeshObjectTest, EffectDrawsShowThePosedSkeletonAndInPassDrawsAddTheMatrixPart) {
  SkinMeshObject object("pose.skm;1;pose.ska", "skin");
  object.UpdateNow();
  BeginFrame();
  object.DrawWithEffect(0);
  ST_PIXELS shot = EndFrame("skin_effect_draw");
  ASSERT_EQ(shot.m_nWidth, 64u);
  EXPECT_TRUE(DrawnAt(shot, -2, 2, 10));    // bone 0 in place
  EXPECT_TRUE(DrawnAt(shot, 2, -2, 10));    // bone 1 moved down by its key
  EXPECT_FALSE(DrawnAt(shot, 2, 2, 10));    // not where its points rest
  EXPECT_FALSE(DrawnAt(shot, -2, -2, 10));  // the matrix part only remembered the draw
  EXPECT_FALSE(DrawnAt(shot, 0, 0, 10));

  CEffect* effect = EffectManager::Instance()->GetShared("skin");
  BeginFrame();
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  object.DrawGeometryCurrentLod();
  effect->EndPass();
  effect->End();
  shot = EndFrame("skin_in_pass_draw");
  EXPECT_TRUE(DrawnAt(shot, -2, 2, 10));
  EXPECT_TRUE(DrawnAt(shot, 2, -2, 10));
  EXPECT_TRUE(DrawnAt(shot, -2, -2, 10));  // the matrix part at its bone
  EXPECT_FALSE(DrawnAt(shot, 2, 2, 10));
  effect->Release();
}

TEST_F(SkinMeshObjectTest, TheHolderDrawsAMatrixPartAtItsBoneOrRigidly) {
  SkinMeshObject object("pose.skm;1;pose.ska", "skin");
  object.UpdateNow();
  auto* part = dynamic_cast<NSkinAnimation::CMatrixMeshSubObject*>(object.GetLevelMeshes()[0]->GetSubObject(1));
  ASSERT_NE(part, nullptr);
  BeginFrame();
  object.DrawWithEffect(0);  // remembers the effect, texture, tracks and frame
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kSkinClear, 1.0f, 0);
  ASSERT_NE(part->GetRememberedEffect(), nullptr);
  D3DXMATRIX place;
  D3DXMatrixIdentity(&place);
  part->DrawWithMatrix(place, true, part->GetRememberedTracks(), 0);
  D3DXMatrixTranslation(&place, 2, 2, 10);
  part->DrawWithMatrix(place, false, nullptr, 0);
  const ST_PIXELS shot = EndFrame("skin_matrix_part");
  EXPECT_TRUE(DrawnAt(shot, -2, -2, 10));  // immediate: at its bone
  EXPECT_TRUE(DrawnAt(shot, 2, 2, 10));    // not immediate: where the matrix puts it
  EXPECT_FALSE(DrawnAt(shot, -2, 2, 10));
  EXPECT_FALSE(DrawnAt(shot, 2, -2, 10));
}

TEST_F(SkinMeshObjectTest, FramesCycleThroughTheFirstTrackAndLevelsAreClamped) {
  SkinMeshObject object("pose.skm;2;pose.ska", "skin");
  EXPECT_EQ(object.m_nFrameCount, 40);
  EXPECT_EQ(object.m_nLodCount, 2);
  std::vector<int> frames;
  for (int i = 0; i < 41; ++i) {
    object.FixedUpdate();
    frames.push_back(object.m_nCurrentFrame);
  }
  EXPECT_EQ(frames.front(), 1);
  EXPECT_EQ(frames[38], 39);
  EXPECT_EQ(frames[39], 0);
  EXPECT_EQ(frames[40], 1);
  object.m_bAnimate = false;
  object.FixedUpdate();
  EXPECT_EQ(object.m_nCurrentFrame, 1);

  // A level past the last draws the last: only its matrix part remembers a draw.
  object.UpdateNow();
  BeginFrame();
  object.DrawWithEffect(5);
  g_pD3DDevice->EndScene();
  const auto remembered = [&](int level) {
    return dynamic_cast<NSkinAnimation::CMatrixMeshSubObject*>(object.GetLevelMeshes()[level]->GetSubObject(1))
        ->GetRememberedEffect();
  };
  EXPECT_EQ(remembered(0), nullptr);
  EXPECT_EQ(remembered(1), object.GetEffect());
  // The box is level 0's.
  EXPECT_FLOAT_EQ(object.GetBoxCorners()[7].z, 11.0f);
}

TEST_F(SkinMeshObjectTest, PickingUsesTheBoxTrianglesAndThePosedParts) {
  SkinMeshObject object("pose.skm;1;pose.ska", "skin");
  const D3DXVECTOR3* box = object.GetBoxCorners();
  const D3DXVECTOR3 down(0, -1, 0);
  // From above, straight down: through the top face (corners 4 to 7) inside the box only.
  EXPECT_TRUE(object.PickBox(D3DXVECTOR3(0, 10, 10), down, box));
  EXPECT_TRUE(object.PickBox(D3DXVECTOR3(-2.9f, 10, 9.1f), down, box));
  EXPECT_FALSE(object.PickBox(D3DXVECTOR3(3.5f, 10, 10), down, box));
  EXPECT_FALSE(object.PickBox(D3DXVECTOR3(0, 10, 12), down, box));

  // Precise picking poses the parts: a ray towards the eye (the quads face it) hits bone 1
  // where its key puts it, not where its points rest; a matrix part is hit at its bone while
  // the mesh draws it, never while its holder shows it.
  NSkinAnimation::CSkinMesh* mesh = object.GetLevelMeshes()[0];
  const NSkinAnimation::SkinTrackList& tracks = object.GetTrack()->GetTracks();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 back(0, 0, -1);
  EXPECT_TRUE(mesh->GetSubObject(0)->IntersectAtFrame(tracks, D3DXVECTOR3(2, -2, 20), back, identity, 0));
  EXPECT_FALSE(mesh->GetSubObject(0)->IntersectAtFrame(tracks, D3DXVECTOR3(2, 2, 20), back, identity, 0));
  D3DXMATRIX up;
  D3DXMatrixTranslation(&up, 0, 4, 0);
  EXPECT_TRUE(mesh->GetSubObject(0)->IntersectAtFrame(tracks, D3DXVECTOR3(2, 2, 20), back, up, 0));
  auto* part = dynamic_cast<NSkinAnimation::CMatrixMeshSubObject*>(mesh->GetSubObject(1));
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->IntersectAtFrame(tracks, D3DXVECTOR3(-2, -2, 20), back, identity, 0));
  part->m_bDrawnByMesh = false;
  EXPECT_FALSE(part->IntersectAtFrame(tracks, D3DXVECTOR3(-2, -2, 20), back, identity, 0));
  part->m_bDrawnByMesh = true;
  // The object's own test is the posed finest level's: a ray beside every part misses.
  EXPECT_TRUE(object.IntersectRay(D3DXVECTOR3(2, -2, 20), back, identity, 0));
  EXPECT_TRUE(object.IntersectRay(D3DXVECTOR3(-2, -2, 20), back, identity, 0));
  EXPECT_FALSE(object.IntersectRay(D3DXVECTOR3(100, 100, 100), down, identity, 0));
}

// The parts are posed and their triangles tested only for rays whose line meets the box of
// the frame's posed points, and every ray gets the answer the triangles of all parts give.
// The rays are given in the mesh's space and placed with the object (turned and moved).
TEST_F(SkinMeshObjectTest, OnlyRaysThatMeetThePosedBoxArePosedAndEveryAnswerIsTheTriangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const D3DXVECTOR3 back(0, 0, -1), down(0, -1, 0);
  const struct {
    const char* name;
    const char* track;
    D3DXVECTOR3 origin, direction;
    int frame;
    bool hit;
    int posedTests;
  } cases[] = {
      {"far beside every part", "pose.ska", {100, 100, 100}, down, 0, false, 0},
      {"just above the posed parts", "pose.ska", {0, 3.2f, 20}, back, 0, false, 0},
      {"through the posed box between the parts", "pose.ska", {0, 0, 20}, back, 0, false, 1},
      {"where bone 1 rests before its key moves it", "pose.ska", {2, 2, 20}, back, 0, false, 1},
      {"bone 1 where its key puts it", "pose.ska", {2, -2, 20}, back, 0, true, 1},
      {"the matrix part at its bone", "pose.ska", {-2, -2, 20}, back, 0, true, 1},
      {"bone 1 behind the ray's origin", "pose.ska", {2, -2, 0}, back, 0, true, 1},
      {"bone 1 lifted out of the file's box", "lift.ska", {2, -8, 20}, back, 1, true, 1},
      {"where bone 1 is lifted to, in a frame it is not", "lift.ska", {2, -8, 20}, back, 2, false, 0},
      {"a frame past the track", "pose.ska", {2, -2, 20}, back, 45, true, 1},
      {"a ray from no number", "pose.ska", {nan, -2, 20}, back, 0, true, 1},
      {"a ray with no direction", "pose.ska", {2, -2, 20}, {0, 0, 0}, 0, false, 0},
  };
  D3DXMATRIX turn, move, place;
  D3DXMatrixRotationY(&turn, 0.5f);
  D3DXMatrixTranslation(&move, 5, 1, -3);
  D3DXMatrixMultiply(&place, &turn, &move);
  for (const auto& c : cases) {
    SkinMeshObject object(std::string("pose.skm;1;") + c.track, "skin");
    D3DXVECTOR3 origin, direction;
    D3DXVec3TransformCoord(&origin, &c.origin, &place);
    D3DXVec3TransformNormal(&direction, &c.direction, &place);
    if (std::isnan(c.origin.x)) origin.x = nan;
    // The answer of every part's posed triangles.
    bool triangles = false;
    NSkinAnimation::CSkinMesh* mesh = object.GetLevelMeshes()[0];
    for (std::size_t i = 0; i < mesh->GetSubObjectCount(); ++i)
      triangles = mesh->GetSubObject(i)->IntersectAtFrame(object.GetTrack()->GetTracks(), origin, direction, place,
                                                          c.frame) ||
                  triangles;
    EXPECT_EQ(triangles, c.hit) << c.name;
    const std::uint64_t before = SkinMeshObject::GetPosedRayTests();
    EXPECT_EQ(object.IntersectRay(origin, direction, place, c.frame), triangles) << c.name;
    EXPECT_EQ(SkinMeshObject::GetPosedRayTests() - before, static_cast<std::uint64_t>(c.posedTests)) << c.name;
  }

  // The box holds a rigid part while its holder shows it: handed back to the mesh, the part
  // is hit again at a frame whose box was worked out while the holder had it.
  SkinMeshObject object("pose.skm;1;pose.ska", "skin");
  auto* part = dynamic_cast<NSkinAnimation::CMatrixMeshSubObject*>(object.GetLevelMeshes()[0]->GetSubObject(1));
  ASSERT_NE(part, nullptr);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  part->m_bDrawnByMesh = false;
  EXPECT_FALSE(object.IntersectRay(D3DXVECTOR3(-2, -2, 20), back, identity, 3));
  part->m_bDrawnByMesh = true;
  EXPECT_TRUE(object.IntersectRay(D3DXVECTOR3(-2, -2, 20), back, identity, 3));
}

TEST_F(SkinMeshObjectTest, TheRootTrackComesFromTheTextOrIsZeroForEveryFrame) {
  SkinMeshObject walking("pose.skm;1;walk.ska", "skin");
  ASSERT_EQ(walking.GetTrackLength(), 1);
  EXPECT_FLOAT_EQ(walking.GetTrackPoints()[0].x, 1.0f);
  EXPECT_FLOAT_EQ(walking.GetTrackPoints()[0].y, 3.0f);
  EXPECT_FLOAT_EQ(walking.GetTrackPoints()[0].z, 2.0f);
  // No "pose.trk": a missing root track is no missing-file report.
  const std::vector<std::string> missing = RecordMissingFiles([&] {
    SkinMeshObject posed("pose.skm;1;pose.ska", "skin");
    ASSERT_EQ(posed.GetTrackLength(), 41);
    EXPECT_FLOAT_EQ(posed.GetTrackPoints()[40].x, 0.0f);
  });
  EXPECT_TRUE(missing.empty());
}

TEST_F(SkinMeshObjectTest, TheLastObjectTakesTheManagerAndTheNextReadsTheFilesAgain) {
  std::vector<NSkinAnimation::CSkinMesh*> first;
  {
    SkinMeshObject a("pose.skm;1;pose.ska", "skin");
    SkinMeshObject b("POSE.skm;1;pose.ska", "skin");
    EXPECT_EQ(a.GetLevelMeshes(), b.GetLevelMeshes());
    EXPECT_EQ(SkinMeshObject::GetLiveSkinCount(), 2);
    ASSERT_NE(NSkinAnimation::CSkinAnimationManager::m_instance, nullptr);
    EXPECT_EQ(NSkinAnimation::CSkeletonMO3DManager::Instance()->GetCount(), 1u);
  }
  EXPECT_EQ(NSkinAnimation::CSkinAnimationManager::m_instance, nullptr);
  EXPECT_EQ(NSkinAnimation::CSkeletonMO3DManager::Instance()->GetCount(), 0u);
  SkinMeshObject c("pose.skm;1;pose.ska", "skin");
  ASSERT_NE(NSkinAnimation::CSkinAnimationManager::m_instance, nullptr);
  EXPECT_EQ(NSkinAnimation::CSkinAnimationManager::m_instance->GetMeshSetCount(), 1u);
  EXPECT_EQ(NSkinAnimation::CSkeletonMO3DManager::Instance()->GetCount(), 1u);
}
