// The move and attack glow on the offscreen device: the marks are set up from the effect
// "glow" (its two pictures, 16 tiles of the cell's size that leave the shared effect alone),
// a play lies on the given points and lasts one fixed step per picture frame, a picture
// without frames still ends after one step, and a new play restarts the count.
#include "tactic/MoveAttackCircle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/GroundPlane.h"
#include "render/Texture.h"
#include "tactic/GexView.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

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

namespace {

constexpr unsigned kMarkSide = 128;

// The content's "glow" with its generated pictures, seen from 6 above the origin: the point
// (x, 0, z) lands at (0.5 + x / 12, 0.5 - z / 12) of the target.
class MoveAttackCircleDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
    m_Env.Add("glow.fx", ContentFile("Glow.fx"));
    for (int frame = 0; frame < 12; ++frame) {
      const std::string number = (frame < 10 ? "00" : "0") + std::to_string(frame);
      for (const char* picture : {"glowmove", "glowattack"})
        m_Env.Add(picture + number + ".tga", ReadWholeFile(generated + picture + number + ".tga"));
    }
    m_Env.Mount();
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 6, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    m_pCircle = std::make_unique<CMoveAttackCircle>();
    m_pCircle->SetMarks();
  }

  // The colour on the first frame's ring, a little right of the mark's centre.
  std::uint32_t SeenOnRing() {
    m_pCircle->Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pCircle->Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS pixels = m_Env.ReadBack();
    return pixels.At(static_cast<unsigned>((0.5f + 1.05f / 12.0f) * kMarkSide), kMarkSide / 2);
  }

  CRenderTestEnv m_Env{kMarkSide, kMarkSide};
  std::unique_ptr<CFunctionHeightMap> m_pGround = std::make_unique<CFunctionHeightMap>(MarkFlatGround);
  std::unique_ptr<CMoveAttackCircle> m_pCircle;
};

int MarkChannel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

}  // namespace

TEST_F(MoveAttackCircleDrawTest, TheMoveGlowIsBlueTheAttackGlowRedAndAnEndedPlayNothing) {
  CSimpleStack<D3DXVECTOR2> centre(1);
  centre.Push(D3DXVECTOR2(0, 0));
  m_pCircle->ShowMove(centre);
  const std::uint32_t move = SeenOnRing();
  EXPECT_GT(MarkChannel(move, 0), 128) << std::hex << move;
  EXPECT_GT(MarkChannel(move, 0), MarkChannel(move, 16) + 64) << std::hex << move;

  m_pCircle->ShowAttack(centre);
  const std::uint32_t attack = SeenOnRing();
  EXPECT_GT(MarkChannel(attack, 16), 128) << std::hex << attack;
  EXPECT_GT(MarkChannel(attack, 16), MarkChannel(attack, 0) + 64) << std::hex << attack;

  m_pCircle->Update(1000.0f);
  EXPECT_FALSE(m_pCircle->IsShown());
  EXPECT_EQ(SeenOnRing(), 0xFF000000u);
}
