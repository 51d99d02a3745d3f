// The Lua class "ParticleSystem": creation into the script scene, the self-update switch,
// the pre-run of Start, the update step, Stop and Started, positions, and Delete leaving
// every value of the object dead instead of dangling.
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/UpdateObject.h"
#include "mesh/LuaParticleSystem.h"
#include "script/ScriptObjectScene.h"
#include "script/Table.h"
#include "tests/mesh/ParticleTestEnv.h"

namespace {

// Scripts run in the Lua state of m_Env while g_pScriptObjectScene points at a scene made for the
// one test, where ParticleSystem:new puts its objects. Object and Eval bring results back to C++
// through a global table, because nScript::Table opens a table by name and reads its fields.
class LuaParticleSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // 45 particles per second, each living 1 second. A default step is about 33.3 ms, so it emits
    // 1.5 particles and the first step yields one whole particle.
    m_Env.Add("glow.psp", PspText({{"MinQuantity", "45"}, {"MaxQuantity", "45"}, {"MinPartLifeTime", "1"},
                                   {"MaxPartLifeTime", "1"}}));
    m_Env.Mount();
    RegisterParticleSystemClass();
    m_pScene = new CScene;
    g_pScriptObjectScene = m_pScene;
  }
  void TearDown() override {
    // Cleared before the delete, so the global does not point at a scene that is gone.
    g_pScriptObjectScene = nullptr;
    delete m_pScene;  // deletes the systems the scripts left
  }

  // The object held by the Lua global of that name.
  CLuaParticleSystem* Object(const char* global) {
    m_Env.Run((std::string("holder = {obj = ") + global + "}").c_str());
    return nScript::Table("holder").GetObject<CLuaParticleSystem>("obj");
  }
  std::string Eval(const std::string& expression) {
    // tostring lets one helper serve numbers and booleans: a count of 1 arrives as "1", a true as
    // "true".
    m_Env.Run(("result = {v = tostring(" + expression + ")}").c_str());
    return nScript::Table("result").GetString("v");
  }

  CParticleTestEnv m_Env;
  CScene* m_pScene = nullptr;
};

}  // namespace

TEST_F(LuaParticleSystem, NewJoinsTheScriptSceneWithTheFarUpdateDistance) {
  m_Env.Run("ps = ParticleSystem:new(true, 50)");
  CLuaParticleSystem* ps = Object("ps");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->m_pCollector, static_cast<CCollector*>(m_pScene));
  // 15000 squared, since the distance is kept as its square.
  EXPECT_FLOAT_EQ(ps->GetUpdateDistanceSq(), 225000000.0f);
  EXPECT_TRUE(ps->IsSelfUpdating());
  EXPECT_FLOAT_EQ(ps->m_fStep, 50.0f);
  EXPECT_FALSE(ps->m_WasStarted.Get());
  EXPECT_EQ(ps->m_FileName.Get(), "");
  m_Env.Run("plain = ParticleSystem:new()");
  EXPECT_FALSE(Object("plain")->IsSelfUpdating());
  EXPECT_FLOAT_EQ(Object("plain")->m_fStep, FIXED_STEP_MS);
}

TEST_F(LuaParticleSystem, WithoutSelfUpdateOnlyTheScriptsUpdateSteps) {
  m_Env.Run("ps = ParticleSystem:new(false) ps:LoadFromFile('glow.psp') ps:Start(1500)");
  CLuaParticleSystem* ps = Object("ps");
  EXPECT_EQ(ps->GetSystemTime(), 0.0f);  // the pre-run goes through the frame update
  // This is the frame update a scene gives its objects. With self-update off it must emit nothing,
  // though 1000 ms would hold about 30 steps.
  ps->Update(1000.0f);
  EXPECT_EQ(Eval("ps:GetNumAlive()"), "0");
  m_Env.Run("ps:Update()");
  EXPECT_EQ(Eval("ps:GetNumAlive()"), "1");
}

TEST_F(LuaParticleSystem, PreRunOf1500MillisecondsRunsFortyFourSteps) {
  m_Env.Run("ps = ParticleSystem:new(true) ps:LoadFromFile('glow.psp') ps:Start(1500)");
  CLuaParticleSystem* ps = Object("ps");
  float expected = 0.0f;
  // Summed step by step instead of multiplied, to gather the same float rounding as a clock
  // advanced 44 times. 1500 ms is almost 45 steps, but the last one falls just short.
  for (int i = 0; i < 44; ++i) expected += FIXED_STEP_MS / 1000.0f;
  EXPECT_FLOAT_EQ(ps->GetSystemTime(), expected);
  EXPECT_GT(ps->m_fAccum, FIXED_STEP_MS - 0.01f);  // just below one step is left over
  EXPECT_LT(ps->m_fAccum, FIXED_STEP_MS);
}

TEST_F(LuaParticleSystem, SetTimeToUpdateChangesTheStep) {
  m_Env.Run("ps = ParticleSystem:new(true) ps:LoadFromFile('glow.psp') ps:Start() ps:SetTimeToUpdate(100)");
  CLuaParticleSystem* ps = Object("ps");
  ps->Update(1000.0f);
  EXPECT_NEAR(ps->GetSystemTime(), 1.0f, 1e-5f);  // ten steps of 0.1 s
}

TEST_F(LuaParticleSystem, StartedEndsWithStopWhileParticlesLiveOn) {
  m_Env.Run("ps = ParticleSystem:new(false) ps:LoadFromFile('glow.psp') ps:Start()");
  // Ten steps take about a third of a second, less than the lifetime, so particles are still alive
  // at the Stop that follows.
  m_Env.Run("for i = 1, 10 do ps:Update() end");
  EXPECT_EQ(Eval("ps:Started()"), "true");
  m_Env.Run("ps:Stop()");
  EXPECT_EQ(Eval("ps:Started()"), "false");
  EXPECT_EQ(Eval("ps:GetNumAlive() > 0"), "true");
  // Forty more steps take about 1.33 s, longer than the 1 second lifetime, and a stopped system
  // emits no replacements.
  m_Env.Run("for i = 1, 40 do ps:Update() end");
  EXPECT_EQ(Eval("ps:GetNumAlive()"), "0");
}

TEST_F(LuaParticleSystem, PositionIsTheOriginPos) {
  m_Env.Run("ps = ParticleSystem:new() ps:SetPos(1, 2, 3) ps:AddPos(1, 1, -1) x, y, z = ps:GetPos()");
  EXPECT_EQ(Eval("x .. ' ' .. y .. ' ' .. z"), "2 3 2");
  CLuaParticleSystem* ps = Object("ps");
  // SetPos and AddPos change only the emission origin, 2 + 1 = 3 in y; the object's own
  // m_vPosition stays at zero.
  EXPECT_FLOAT_EQ(ps->m_OriginPos.Get().y, 3.0f);
  EXPECT_FLOAT_EQ(ps->m_vPosition.y, 0.0f);
}

TEST_F(LuaParticleSystem, DeleteLeavesEveryValueDeadAndTheSceneWithoutIt) {
  // copy is a second reference to the same Lua object, so Delete has to invalidate the object
  // itself and not just the variable ps.
  m_Env.Run("ps = ParticleSystem:new() copy = ps ps:LoadFromFile('glow.psp') ps:Start()");
  const std::size_t before = m_pScene->GetCount();
  m_Env.Run("ps:Delete()");
  EXPECT_EQ(m_pScene->GetCount(), before - 1);
  // pcall turns each error into a value the checks below can read.
  m_Env.Run("ok1, err1 = pcall(function() return ps:GetNumAlive() end)"
            " ok2, err2 = pcall(function() return copy:Started() end)");
  EXPECT_EQ(Eval("ok1"), "false");
  EXPECT_NE(Eval("err1").find("self == 0"), std::string::npos) << Eval("err1");
  EXPECT_EQ(Eval("ok2"), "false");
  EXPECT_NE(Eval("err2").find("self == 0"), std::string::npos);
}

TEST_F(LuaParticleSystem, LoadingErrorsReachTheScript) {
  m_Env.Run("ps = ParticleSystem:new() ok, err = pcall(function() ps:LoadFromFile('absent.psp') end)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("Невозможно открыть файл - absent.psp"), std::string::npos);
}

TEST_F(LuaParticleSystem, StepsThatCannotBeCountedAreRefused) {
  // Too large, negative, and 0/0, which is NaN in Lua. SetTimeToUpdate stands outside the pcall,
  // so the error caught is the one Update raises.
  for (const char* step : {"1e30", "-100", "0/0"}) {
    m_Env.Run((std::string("ps = ParticleSystem:new() ps:LoadFromFile('glow.psp') ps:Start() ps:SetTimeToUpdate(") +
               step + ") ok, err = pcall(function() ps:Update() end)")
                  .c_str());
    EXPECT_EQ(Eval("ok"), "false") << step;
    EXPECT_NE(Eval("err").find("glow.psp"), std::string::npos) << Eval("err");
    EXPECT_EQ(Eval("ps:GetNumAlive()"), "0") << step;
  }
}
