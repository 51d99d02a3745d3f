// Particle systems on the vertices of a model: one per vertex of the first node, following
// the vertices of an animated model frame by frame, the animation range and its frame
// accumulator, the starting and stopping phases, and the Lua class "ParticleSystemMesh".
#include "mesh/ParticleSystemMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "mesh/MeshObject3D.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/render/RenderTestEnv.h"

using namespace nGdlTest;

namespace {

class ParticleSystemMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("plain.fx", "technique T { pass P { Lighting = False; } }")
        .Add("spark.psp", PspText({{"MinQuantity", "45"}, {"MaxQuantity", "45"}, {"MinPartLifeTime", "10"},
                                   {"MaxPartLifeTime", "10"}}));
    m_Env.Mount();
    RegisterParticleSystemMeshClass();
    // Three quads side by side: 12 vertices in the first node.
    ST_GDL_NODE_DESC node = StaticQuad("strip", -3, -1, -1, 1);
    for (float x : {-1.0f, 1.0f}) {
      const auto quad = QuadVertices(x, -1, x + 2, 1, 0);
      node.m_Vertices.insert(node.m_Vertices.end(), quad.begin(), quad.end());
    }
    ST_GDL_MODEL_DESC strip;
    strip.m_Nodes = {node};
    m_sStrip = WriteModel(m_Env.Dir(), "strip", strip);
    // A quad of 40 frames: frames below 20 show key 0, the others key 1 (moved 5 along x).
    std::vector<ST_GDL_FRAME_DESC> frames(40);
    for (int f = 20; f < 40; ++f) frames[static_cast<std::size_t>(f)].m_nKey = 1;
    ST_GDL_MODEL_DESC walker;
    walker.m_Nodes = {AnimatedQuad("walker", -1, -1, 1, 1, 0, {0, 5}, frames)};
    m_sWalker = WriteModel(m_Env.Dir(), "walker", walker);
  }
  void TearDown() override {
    Run("m = nil collectgarbage()");
    m_pObject.reset();
    KillSingleton<CMO3DManager>();
    CParticleSystem::ReleaseSharedBuffers();
  }

  using CParticleSystem = NParticleSystem::CParticleSystem;

  // Made through the script, held by the test.
  CParticleSystemMesh& Make(const std::string& model, const std::string& options) {
    Run("m = ParticleSystemMesh:new('" + model + "', 'plain', 'spark.psp'" + options + ") holder = {obj = m}");
    m_pObject.reset(nScript::Table("holder").GetObject<CParticleSystemMesh>("obj"));
    m_pObject->m_bScriptOwned = false;
    return *m_pObject;
  }
  void Run(const std::string& code) {
    m_pVM->DoString(code.c_str());
    lua_settop(m_pVM->m_pState, 0);
  }
  std::string Eval(const std::string& expression) {
    Run("result = {v = tostring(" + expression + ")}");
    return nScript::Table("result").GetString("v");
  }

  CRenderTestEnv m_Env{64, 64};
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();
  std::string m_sStrip, m_sWalker;
  std::unique_ptr<CParticleSystemMesh> m_pObject;
};

}  // namespace

TEST_F(ParticleSystemMesh, OneSystemPerVertexOfTheFirstNode) {
  CParticleSystemMesh& mesh = Make(m_sStrip, "");
  ASSERT_EQ(mesh.GetSystemCount(), 12);
  EXPECT_TRUE(mesh.IsDrawingModel());
  EXPECT_FLOAT_EQ(mesh.GetSystem(0)->m_OriginPos.Get().x, -3.0f);
  EXPECT_FLOAT_EQ(mesh.GetSystem(11)->m_OriginPos.Get().x, 3.0f);
  EXPECT_EQ(mesh.GetLastFrame(), 0);
  Run("m:Start() m:Update() m:Update()");
  EXPECT_EQ(Eval("m:GetNumAlive()"), "24");  // one particle a step on each vertex
  EXPECT_EQ(Eval("m:Started()"), "true");
}

TEST_F(ParticleSystemMesh, WithoutTheModelDrawnTheParticlesStillSitOnItsVertices) {
  CParticleSystemMesh& mesh = Make(m_sStrip, ", false");
  EXPECT_FALSE(mesh.IsDrawingModel());
  EXPECT_EQ(mesh.GetModelObject()->GetModel()->GetLoadFlags(), 2);
  ASSERT_EQ(mesh.GetSystemCount(), 12);
  EXPECT_FLOAT_EQ(mesh.GetSystem(4)->m_OriginPos.Get().x, -1.0f);
}

TEST_F(ParticleSystemMesh, SystemsFollowTheVerticesOfAnAnimatedModel) {
  CParticleSystemMesh& mesh = Make(m_sWalker, ", true, true");
  ASSERT_EQ(mesh.GetSystemCount(), 4);
  EXPECT_EQ(mesh.GetLastFrame(), 39);
  Run("m:SetAnimRange(5, 200)");
  EXPECT_EQ(mesh.GetFirstFrame(), 5);
  EXPECT_EQ(mesh.GetLastFrame(), 39);
  EXPECT_EQ(mesh.GetCurrentFrame(), 5);

  Run("m:SetAnimRange(0, 39) m:Start() m:StartAnim(true)");
  mesh.Update(60.0f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 1);
  EXPECT_NEAR(mesh.GetFrameAccum(), 26.666668f, 1e-4f);
  mesh.Update(60.0f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 3);
  EXPECT_NEAR(mesh.GetFrameAccum(), 20.0f, 1e-3f);
  EXPECT_FLOAT_EQ(mesh.GetSystem(0)->m_OriginPos.Get().x, -1.0f);  // key 0

  // Frame 20 onwards shows key 1: the systems move with their vertices.
  Run("m:SetAnimRange(20, 39)");
  mesh.Update(40.0f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 21);
  EXPECT_EQ(mesh.GetModelObject()->m_nCurrentFrame, 21);
  EXPECT_FLOAT_EQ(mesh.GetSystem(0)->m_OriginPos.Get().x, 4.0f);
  EXPECT_FLOAT_EQ(mesh.GetSystem(2)->m_OriginPos.Get().x, 6.0f);

  // Steps advance by their count modulo the range's length: three steps over 37..39 move
  // one frame. A running animation that is not looped stops on its last frame.
  Run("m:SetAnimRange(37, 39) m:StartAnim(false)");
  mesh.Update(100.0f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 38);
  mesh.Update(33.4f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 39);
  EXPECT_EQ(Eval("m:AnimStarted()"), "true");
  mesh.Update(33.4f);
  EXPECT_EQ(mesh.GetCurrentFrame(), 39);
  EXPECT_EQ(Eval("m:AnimStarted()"), "false");
}

TEST_F(ParticleSystemMesh, StoppingPhaseKeepsStartedUntilItsTimeHasPassed) {
  CParticleSystemMesh& mesh = Make(m_sStrip, ", true, false, true, 100, 200");
  Run("m:Start()");
  EXPECT_EQ(Eval("m:Starting()"), "true");
  mesh.Update(150.0f);  // timers run without self-update; nothing else moves
  mesh.Update(10.0f);
  EXPECT_EQ(Eval("m:Starting()"), "false");
  EXPECT_EQ(Eval("m:GetNumAlive()"), "0");
  Run("m:Stop()");
  EXPECT_EQ(Eval("m:Stopping()"), "true");
  for (int i = 0; i < 3; ++i) {
    mesh.Update(70.0f);  // 70, 140, 210 ms of the 200
    EXPECT_EQ(Eval("m:Started()"), "true") << i;
  }
  mesh.Update(10.0f);
  EXPECT_EQ(Eval("m:Started()"), "false");
  EXPECT_EQ(Eval("m:Stopping()"), "false");
}

TEST_F(ParticleSystemMesh, TransformReachesTheSystemsAndScriptMethodsWork) {
  CParticleSystemMesh& mesh = Make(m_sStrip, "");
  Run("m:SetPos(1, 2, 3) m:AddPos(1, 0, 0) m:AddRot(0, 90, 0) m:Hide()");
  mesh.UpdateNow();
  EXPECT_EQ(Eval("select(1, m:GetPos())"), "2");
  EXPECT_FLOAT_EQ(mesh.GetSystem(3)->m_vPosition.x, 2.0f);
  EXPECT_FLOAT_EQ(mesh.GetSystem(3)->m_vRotation.y, 90.0f);
  EXPECT_FLOAT_EQ(mesh.GetModelObject()->m_vPosition.z, 3.0f);
  EXPECT_FALSE(mesh.IsVisible());
  Run("m:Show() m:SetTimeToUpdate(50)");
  EXPECT_TRUE(mesh.IsVisible());
  EXPECT_FLOAT_EQ(mesh.m_fStep, 50.0f);
}

TEST_F(ParticleSystemMesh, DeleteLeavesTheValueDead) {
  Make(m_sStrip, "");
  m_pObject.release();  // the script deletes it
  Run("copy = m m:Delete() ok, err = pcall(function() return copy:GetNumAlive() end)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("self == 0"), std::string::npos);
}
