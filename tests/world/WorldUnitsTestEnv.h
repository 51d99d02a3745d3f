#pragma once
// Set-up shared by the world figure and army tests: a Lua state with the classes
// "WorldUnit" and "EnemyArmy", a hero, a camera whose view takes in the whole map (or
// nothing), a plain list that new armies join, a counted battle request, and no terrain
// (dead figures lie flat at height 0).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/UpdateRenderList.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeCoreHost.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/WorldUnit.h"

class CWorldUnitsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterWorldUnitClass();
    RegisterEnemyArmyClass();
    EnemyArmy::s_pFallbackCollector = m_pArmies.get();
    EnemyArmy::s_testSeamRequestBattle = &CWorldUnitsTest::CountRequest;
    EnemyArmy::SetVisibilityDistanceSq(0.0f);
    CWorldUnit::ResetStandardVisibilityDistance();
    Requests() = 0;
    LastConfirm() = false;
    m_pHero = std::make_unique<CHero>("Warrior");
    SeeEverything(true);
  }
  void TearDown() override {
    m_pArmies->DeleteOwnedObjects();
    m_pArmies.reset();
    m_pHero.reset();
    EnemyArmy::s_pFallbackCollector = nullptr;
    EnemyArmy::s_testSeamRequestBattle = &EnemyArmy::RequestBattleOfCurrentLevel;
    EnemyArmy::SetVisibilityDistanceSq(0.0f);
    KillSingleton<CCamera>();
  }

  // A view box 20000 units wide around the origin (everything on the map), or a box of one
  // unit far away from it (nothing).
  static void SeeEverything(bool everything) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    D3DXMATRIX m;
    if (everything) {
      D3DXMatrixOrthoLH(&m, 20000.0f, 20000.0f, -10000.0f, 10000.0f);
      // Looking down the y axis: map x and z to the view's x and y.
      D3DXMATRIX look;
      D3DXMatrixRotationX(&look, 1.5707964f);
      D3DXMatrixMultiply(&m, &look, &m);
    } else {
      D3DXMatrixTranslation(&m, 50000.0f, 0.0f, 50000.0f);
    }
    camera->m_pFrustum = CSingleton<CFrustum>::Instance();
    camera->m_pFrustum->Build(m);
  }
  static void PlaceEye(float x, float z) { CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(x, 10.0f, z); }
  void PlaceHero(float x, float z) { m_pHero->m_vPosition = D3DXVECTOR3(x, 0.0f, z); }

  // A figure made by a script (global `name`), with empty "MoveWorld" and "Stop" sets.
  CWorldUnit* NewUnit(const std::string& name, const std::string& kind = "Wolf") {
    m_Lua.Run((name + " = WorldUnit:new('" + kind + "') " + name + ":AddAnim('MoveWorld', {}) " + name +
               ":AddAnim('Stop', {})")
                  .c_str());
    lua_getglobal(m_Lua.L(), name.c_str());
    nScript::TableGet value(name.c_str(), 1, true);
    return value.GetObject<CWorldUnit>(1);
  }
  EnemyArmy* NewArmy(const std::string& name, float x, float z, float radius) {
    m_Lua.Run((name + " = EnemyArmy:new(" + std::to_string(x) + ", " + std::to_string(z) + ", " +
               std::to_string(radius) + ", '" + name + "')")
                  .c_str());
    lua_getglobal(m_Lua.L(), name.c_str());
    nScript::TableGet value(name.c_str(), 1, true);
    return value.GetObject<EnemyArmy>(1);
  }
  // The message of a chunk's error, empty when it ran through.
  std::string ErrorOf(const std::string& code) {
    m_Lua.Run(("ok, message = pcall(function() " + code + " end)").c_str());
    return m_Lua.Eval("tostring(ok)") == "true" ? std::string() : m_Lua.Eval("tostring(message)");
  }

  static int& Requests() {
    static int count = 0;
    return count;
  }
  static bool& LastConfirm() {
    static bool confirm = false;
    return confirm;
  }
  static void CountRequest(bool confirm) {
    ++Requests();
    LastConfirm() = confirm;
  }

  CFakeCoreHost m_Ground;
  CScriptEnv m_Lua;
  std::unique_ptr<UpdateRenderList> m_pArmies = std::make_unique<UpdateRenderList>();
  std::unique_ptr<CHero> m_pHero;
};
