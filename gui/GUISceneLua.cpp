// The Lua class "GUISceneClass": how a screen's script closes it, opens another one, moves its
// elements and captures its picture.
#include "core/HostSlot.h"
#include "core/Input.h"
#include "gui/GUIScene.h"
#include "script/TableGive.h"

namespace {

// Whether argument i was given and is not nil.
bool HasArgument(const nScript::TableGet& args, int i) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && !lua_isnil(nScript::g_pLuaState, index);
}

}  // namespace

int GUIScene::OnOk(nScript::TableGet& /*args*/) {
  CSingleton<CInput>::Instance()->Reset();
  Request(E_GUI_ENGINE_REQUEST::NextScene);
  return 0;
}

int GUIScene::OnCancel(nScript::TableGet& /*args*/) {
  m_sNextScene.clear();
  if (CScene* target = CHostSlot<IGUIHost>::Get().GetCancelTarget()) m_pPrevScene = target;
  CSingleton<CInput>::Instance()->Reset();
  Request(E_GUI_ENGINE_REQUEST::NextScene);
  return 0;
}

int GUIScene::ChooseScene(nScript::TableGet& args) {
  m_sNextScene = args.GetString(1);
  m_NextArgs = HasArgument(args, 2) && lua_istable(nScript::g_pLuaState, args.StackIndex(2)) ? args.GetTable(2)
                                                                                             : nScript::Table();
  CSingleton<CInput>::Instance()->Reset();
  Request(E_GUI_ENGINE_REQUEST::ReturnScene);
  return 0;
}

int GUIScene::LuaSetPos(nScript::TableGet& args) {
  SetOffset(args[1], args[2]);
  return 0;
}

int GUIScene::LuaSaveBackBuffer(nScript::TableGet& /*args*/) {
  SaveBackBuffer();
  return 0;
}

int GUIScene::LuaSetNeedUpdate(nScript::TableGet& args) {
  m_bNeedUpdate = HasArgument(args, 1) && static_cast<bool>(args[1]);
  return 0;
}

const ST_LUA_METHOD<GUIScene>* GUIScene::LuaMethods() {
  static const ST_LUA_METHOD<GUIScene> methods[] = {{"OnOk", &GUIScene::OnOk},
                                                    {"OnCancel", &GUIScene::OnCancel},
                                                    {"SetPos", &GUIScene::LuaSetPos},
                                                    {"ChooseScene", &GUIScene::ChooseScene},
                                                    {"SaveBackBuffer", &GUIScene::LuaSaveBackBuffer},
                                                    {"SetNeedUpdate", &GUIScene::LuaSetNeedUpdate},
                                                    {nullptr, nullptr}};
  return methods;
}

void RegisterGUISceneClass() { CLuaClass<GUIScene>::Register("GUISceneClass"); }
