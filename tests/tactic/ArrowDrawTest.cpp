// The arrow drawn and read back: the shot model's part in the shooter's hand posed by the
// shooter's frame (and left out of the model's own draws while the arrow holds it), then in
// flight along the arc, then in the hand again; an arrow without its part draws nothing.
#include <gtest/gtest.h>

#include <memory>

#include "mesh/MatrixMeshSubObject.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinMeshObject.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "tactic/Arrow.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/mesh/SkinTestEnv.h"

using namespace skin_fixture;

namespace {

constexpr int ARROW_PART = 1;  // after the one skeleton part
constexpr int ARROW_RELEASE_FRAME = 5;

ST_SKA_KEY ArrowBoneAt(float x, float y, float z) {
  ST_SKA_KEY key;
  key.x = x;
  key.y = y;
  key.z = z;
  return key;
}

// A shooter standing at the origin of the world, showing a frame the test chooses.
class ArrowOfShooter : public Arrow {
 public:
  ArrowOfShooter(CBaseMeshObject3D* shotMesh, int part) : Arrow(shotMesh, part, ARROW_RELEASE_FRAME, nullptr, "trail.psp") {}

  int m_nFrame = 0;

 protected:
  int GetShooterFrame() override { return m_nFrame; }
};

// The shot model: a body quad above the centre (bone 0) and the arrow, a small matrix part
// on bone 1. The bone keys (negated with the part) hold it at (-2, -2, 10) in frames 0..2
// and at the release, and raise it to (-2, 2, 10) in frames 3 and 4.
class ArrowDrawTest : public SkinDrawTest {
 protected:
  void AddFiles(CRenderTestEnv& env) override {
    ST_SKM_FILE file;
    file.skeletons.push_back(QuadSkeleton({{0, 3, 10, 0.5f}}, 0));
    file.matrices.push_back(QuadMatrix({0, 0, 0, 0.5f}, 1));
    file.box = nModelWrite::MakeSkmBox({-3, -3, 9}, {3, 3, 11});
    env.Add("archer0.skm", Skm(file))
        .Add("archer.ska", Ska({Track(1, 8), Track(1, 8, [](int frame, int) {
                                  return frame == 3 || frame == 4 ? ArrowBoneAt(2, -2, -10) : ArrowBoneAt(2, 2, -10);
                                })}))
        // A trail without particles: only the arrow shows.
        .Add("trail.psp", PspText({{"MinQuantity", "0"}, {"MaxQuantity", "0"}}));
  }

  ST_PIXELS Draw(Arrow& arrow, const char* screenshot) {
    BeginFrame();
    arrow.Render();
    return EndFrame(screenshot);
  }
  // The model's own in-pass draw (where it shows its matrix parts).
  ST_PIXELS DrawModel(SkinMeshObject& model, const char* screenshot) {
    CEffect* effect = EffectManager::Instance()->GetShared("skin");
    BeginFrame();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    model.DrawGeometryCurrentLod();
    effect->EndPass();
    effect->End();
    effect->Release();
    return EndFrame(screenshot);
  }
};

}  // namespace

TEST_F(ArrowDrawTest, TheArrowSitsInTheHandThenFliesAndComesBackAndWithoutItsPartNothingShows) {
  SkinMeshObject model("archer.skm;1;archer.ska", "skin");
  model.UpdateNow();
  auto arrow = std::make_unique<ArrowOfShooter>(&model, ARROW_PART);
  ASSERT_EQ(arrow->GetParts().size(), 1u);

  ST_PIXELS shot = Draw(*arrow, "arrow_in_hand");
  EXPECT_TRUE(DrawnAt(shot, -2, -2, 10));
  EXPECT_FALSE(DrawnAt(shot, -2, 2, 10));
  EXPECT_FALSE(DrawnAt(shot, 0, 3, 10));  // the arrow alone, not the body

  arrow->m_nFrame = 3;
  shot = Draw(*arrow, "arrow_in_hand_raised");
  EXPECT_TRUE(DrawnAt(shot, -2, 2, 10));
  EXPECT_FALSE(DrawnAt(shot, -2, -2, 10));

  // While the arrow holds its part, the model's own draws leave it out.
  shot = DrawModel(model, "arrow_model_without_part");
  EXPECT_TRUE(DrawnAt(shot, 0, 3, 10));
  EXPECT_FALSE(DrawnAt(shot, -2, -2, 10));

  // Released at (-2, -2, 10) (the release frame's pose), half way to (10, -2, 10).
  arrow->LaunchTo(D3DXVECTOR3(10, -2, 10));
  arrow->Update(arrow->GetArc().GetDuration() / 2.0f);
  shot = Draw(*arrow, "arrow_flying");
  EXPECT_TRUE(DrawnAt(shot, 4, -2, 10));
  EXPECT_FALSE(DrawnAt(shot, -2, -2, 10));
  EXPECT_FALSE(DrawnAt(shot, -2, 2, 10));

  arrow->Update(100.0f);
  ASSERT_FALSE(arrow->IsFlying());
  shot = Draw(*arrow, "arrow_landed");
  EXPECT_TRUE(DrawnAt(shot, -2, 2, 10));
  EXPECT_FALSE(DrawnAt(shot, 10, -2, 10));

  // Gone: the model shows its part again.
  arrow.reset();
  shot = DrawModel(model, "arrow_model_with_part");
  EXPECT_TRUE(DrawnAt(shot, -2, -2, 10));

  // An arrow without its part draws nothing, in the hand or in flight: the skeleton part is
  // no arrow, 7 and -1 do not exist.
  for (int part : {0, 7, -1}) {
    ArrowOfShooter bare(&model, part);
    EXPECT_TRUE(bare.GetParts().empty()) << part;
    shot = Draw(bare, "arrow_without_part");
    for (float x : {-2.0f, 0.0f, 2.0f}) EXPECT_FALSE(DrawnAt(shot, x, -2, 10)) << part;
    bare.LaunchTo(D3DXVECTOR3(10, -2, 10));
    bare.Update(10.0f);
    EXPECT_FALSE(DrawnAt(Draw(bare, "arrow_without_part_flying"), 1, -2, 10)) << part;
  }
}
