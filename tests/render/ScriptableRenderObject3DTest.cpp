// Render objects bound to their Lua tables: moves, turns and scaling written back into the
// bound arrays at the transform update, nothing touched while unbound, and the entry handed
// to utils.FindObjectAndClear when an object of the editor goes.
#include "render/ScriptableRenderObject3D.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "script/VM.h"
#include "tests/support/FakeEditorHost.h"

namespace {

class CBound : public ScriptableRenderObject3D {
 public:
  CBound() : ScriptableRenderObject3D("bound", nullptr, nullptr) {}
  void Render() override {}
};

class ScriptableRenderObject3DTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetWorldEditorEnabled(false);
    KillSingleton<CCamera>();
  }

  // An object deleted in editor mode tells the editor.
  CFakeEditorHost m_Editor;
};

// The script's value of the expression as text.
std::string Eval(nScript::VM& vm, const std::string& expression) {
  vm.DoString(("return tostring(" + expression + ")").c_str());
  const std::string text = lua_tostring(vm.m_pState, -1);
  lua_settop(vm.m_pState, 0);
  return text;
}

}  // namespace

TEST_F(ScriptableRenderObject3DTest, UnboundObjectMovesWithoutLua) {
  ASSERT_EQ(nScript::g_pLuaState, nullptr);
  CBound object;
  object.SetPosition(D3DXVECTOR3(1, 2, 3));
  object.m_vRotation = D3DXVECTOR3(0, 90, 0);
  object.m_bRotationDirty = true;
  object.m_vScale = D3DXVECTOR3(2, 2, 2);
  object.m_bScaleDirty = true;
  object.UpdateNow();
  EXPECT_FLOAT_EQ(object.GetLocalWorld()._41, 1.0f);
  EXPECT_FLOAT_EQ(object.GetLocalWorld()._43, 3.0f);
  EXPECT_NEAR(object.GetLocalWorld()._13, -2.0f, 1e-4f);  // turned a quarter and doubled
}

TEST_F(ScriptableRenderObject3DTest, BoundArraysReceiveEveryChangedPart) {
  nScript::VM vm;
  vm.DoString("pos = {0, 0, 0} rot = {7, 7, 7} scl = {1, 1, 1}");
  CBound object;
  object.m_PositionTable = nScript::Table("pos");
  object.m_RotationTable = nScript::Table("rot");
  object.m_ScaleTable = nScript::Table("scl");

  object.SetPosition(D3DXVECTOR3(1.5f, 2, -3));
  object.UpdateNow();
  EXPECT_EQ(Eval(vm, "pos[1] .. ' ' .. pos[2] .. ' ' .. pos[3]"), "1.5 2 -3");
  EXPECT_EQ(Eval(vm, "rot[1]"), "7");  // untouched until the rotation changes

  // Only the yaw changes, but all three angles are written (wrapped into [0, 360)).
  object.m_vRotation.y = -90;
  object.m_bRotationDirty = true;
  object.m_vScale = D3DXVECTOR3(0.5f, 1, 2);
  object.m_bScaleDirty = true;
  object.UpdateNow();
  EXPECT_EQ(Eval(vm, "rot[1] .. ' ' .. rot[2] .. ' ' .. rot[3]"), "0 270 0");
  EXPECT_EQ(Eval(vm, "scl[1] .. ' ' .. scl[2] .. ' ' .. scl[3]"), "0.5 1 2");

  // Released: later moves stay out of Lua.
  object.ReleaseTables();
  object.SetPosition(D3DXVECTOR3(9, 9, 9));
  object.UpdateNow();
  EXPECT_EQ(Eval(vm, "pos[1]"), "1.5");
}

TEST_F(ScriptableRenderObject3DTest, EditorObjectHandsItsEntryToFindObjectAndClearOnce) {
  nScript::VM vm;
  vm.DoString("calls = {} utils = {FindObjectAndClear = function(e) calls[#calls + 1] = e end}"
              " entry = {name = 'lamp'}");
  for (bool editor : {false, true}) {
    SetWorldEditorEnabled(editor);
    vm.DoString("calls = {}");
    {
      CBound object;
      object.m_EditorTable = nScript::Table("entry");
    }
    EXPECT_EQ(Eval(vm, "#calls"), editor ? "1" : "0");
    if (editor) {
      EXPECT_EQ(Eval(vm, "calls[1] == entry"), "true");
    }
  }
}
