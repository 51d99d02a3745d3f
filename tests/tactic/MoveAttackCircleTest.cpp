// The move and attack glow on the offscreen device: the marks are set up from the effect
// "glow" (its two pictures, 16 tiles of the cell's size that leave the shared effect alone),
// a play lies on the given points and lasts one fixed step per picture frame, a picture
// without frames still ends after one step, and a new play restarts the count.
#include "tactic/MoveAttackCircle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/GroundPlane.h"
#include "render/Texture.h"
#include "tactic/GexView.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

float MarkFlatGround(float /*x*/, float /*z*/) { return 0.0f; }

// The move picture has 12 frames; the attack picture is not named, so it has none.
constexpr const char* kMarkGlowEffect = R"(
string sMove = "a_12_1_markmove.tga";
technique T0 { pass P0 { ZEnable = False; CullMode = None; Lighting = False; } }
)";

class MoveAttackCircleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("glow.fx", kMarkGlowEffect);
    for (int frame = 0; frame < 12; ++frame) {
      const std::string number = (frame < 10 ? "00" : "0") + std::to_string(frame);
      m_Env.Add("markmove" + number + ".tga", MakeSolidTga(2, 2, 0xFF00FF00u));
    }
    m_Env.Mount();
    m_pCircle = std::make_unique<CMoveAttackCircle>();
    m_pCircle->SetMarks();
  }

  static CSimpleStack<D3DXVECTOR2> Points(std::size_t count) {
    CSimpleStack<D3DXVECTOR2> points(count);
    for (std::size_t i = 0; i < count; ++i) points.Push(D3DXVECTOR2(static_cast<float>(i), -static_cast<float>(i)));
    return points;
  }

  CRenderTestEnv m_Env{16, 16};
  std::unique_ptr<CFunctionHeightMap> m_pGround = std::make_unique<CFunctionHeightMap>(MarkFlatGround);
  std::unique_ptr<CMoveAttackCircle> m_pCircle;
};

}  // namespace

TEST_F(MoveAttackCircleTest, TheMarksAreSetUpFromTheGlowEffect) {
  CMoveAttackCircle& circle = *m_pCircle;
  ASSERT_NE(circle.GetMovePicture(), nullptr);
  EXPECT_EQ(circle.GetMovePicture()->GetFrameCount(), 12u);
  EXPECT_EQ(circle.GetAttackPicture(), nullptr);
  EXPECT_EQ(circle.GetEffect(), nullptr);  // the circle's own hold on "glow" is dropped
  EXPECT_FALSE(circle.IsShown());
  for (std::size_t i = 0; i < CMoveAttackCircle::MARKS; ++i) {
    CGroundPlane* mark = circle.GetMark(i);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->GetEffect(), nullptr);
    EXPECT_FALSE(mark->m_bUpdateEffect);
    EXPECT_TRUE(mark->m_bOnGround);
    EXPECT_FLOAT_EQ(mark->m_vScale.x, 2.0f * GexView::HEX_APOTHEM);
    EXPECT_FLOAT_EQ(mark->m_vScale.z, 2.0f * GexView::HEX_APOTHEM);
  }
  EXPECT_EQ(circle.GetMark(CMoveAttackCircle::MARKS), nullptr);
}

TEST_F(MoveAttackCircleTest, APlayLastsOneStepPerPictureFrame) {
  CMoveAttackCircle& circle = *m_pCircle;
  circle.ShowMove(Points(3));
  ASSERT_TRUE(circle.IsShown());
  EXPECT_EQ(circle.GetMarkCount(), 3u);
  EXPECT_EQ(circle.GetFrameTotal(), 12);
  EXPECT_EQ(circle.GetMark(2)->GetTexture(), circle.GetMovePicture());
  EXPECT_EQ(circle.GetMark(2)->m_vPosition.x, 2.0f);
  EXPECT_EQ(circle.GetMark(2)->m_vPosition.z, -2.0f);

  const float step = circle.GetMovePicture()->m_fStep;
  circle.Update(step * 11.5f);
  EXPECT_TRUE(circle.IsShown());
  circle.Update(step);
  EXPECT_FALSE(circle.IsShown());
  // Once over, further time changes nothing.
  circle.Update(step * 20.0f);
  EXPECT_FALSE(circle.IsShown());
}

TEST_F(MoveAttackCircleTest, APictureWithoutFramesPlaysOneStep) {
  CMoveAttackCircle& circle = *m_pCircle;
  circle.ShowAttack(Points(1));
  ASSERT_TRUE(circle.IsShown());
  EXPECT_EQ(circle.GetFrameTotal(), 1);
  circle.Update(100.0f);
  EXPECT_FALSE(circle.IsShown());
}

TEST_F(MoveAttackCircleTest, ANewPlayRestartsWithItsPictureAndAtMostSixteenMarks) {
  CMoveAttackCircle& circle = *m_pCircle;
  circle.ShowAttack(Points(2));
  circle.ShowMove(Points(20));
  EXPECT_EQ(circle.GetCurrentPicture(), circle.GetMovePicture());
  EXPECT_EQ(circle.GetMarkCount(), CMoveAttackCircle::MARKS);
  const float step = circle.GetMovePicture()->m_fStep;
  circle.Update(step * 6.5f);
  circle.ShowMove(Points(1));  // restarts: twelve steps again
  circle.Update(step * 11.5f);
  EXPECT_TRUE(circle.IsShown());
  circle.Update(step);
  EXPECT_FALSE(circle.IsShown());
}
