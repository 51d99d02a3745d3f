#pragma once
// The scene of every screen described by a Lua table GUIScene[name]: the table's Load builds the
// screen once, its Update runs at the scene's fixed rate, Return runs when a child screen comes
// back and _OnCancel when a child screen is dismissed (Escape, or a left click outside its
// background). The scene's collectors hold its elements; the scene offset (SetPos, or the centring
// of the background) is added to every element position.
//
// Scenes never switch themselves: a GUI scene names its next scene and asks the engine, through the
// GUI host (gui/GUIHost.h), for a state change.
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "core/Scene.h"
#include "gui/GUIHost.h"
#include "platform/D3DX9Math.h"
#include "render/CameraState.h"
#include "script/Function.h"
#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/iScriptable.h"

class CBackBufferTexture;
class CCursorTexture;
class CMeshObject2DRes;
class CTextManager;

class GUIScene : public CScene, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<GUIScene>* LuaMethods();

  // The native constructor: sets up the GUI camera state (the camera itself is left as it was).
  explicit GUIScene(int flag);
  // GUISceneClass.new: no camera change.
  explicit GUIScene(nScript::TableGet& args);
  ~GUIScene() noexcept(false) override;

  void Push() override { CLuaClass<GUIScene>::Push(this); }

  void Activate(CScene* previousScene) override;
  void Resume() override;
  CScene* GetNextScene() override;
  void Update(float elapsedMs) override;
  void Render() override;
  void OnResetDevice() override;
  void GetScriptTable(nScript::Table& table) override { table = m_Table; }
  void OnFrame() override;
  void OnFixedTick() override;

  // Builds the screen from GUIScene[name] (an empty name: the global "testSceneName").
  virtual void Load(std::string name, const nScript::Table& args, bool capture);
  virtual int OnOk(nScript::TableGet& args);
  virtual int OnCancel(nScript::TableGet& args);
  virtual void OpenScene(const std::string& name);
  virtual int ChooseScene(nScript::TableGet& args);

  // Makes this scene the target of new elements and of script objects, with the GUI camera.
  void StaticInit();

  // Draws this scene into the back-buffer texture (screens shown over it show that picture).
  void SaveBackBuffer();

  int LuaSetPos(nScript::TableGet& args);
  int LuaSaveBackBuffer(nScript::TableGet& args);
  int LuaSetNeedUpdate(nScript::TableGet& args);

  void SetOffset(float x, float y) { m_vOffset = D3DXVECTOR2(x, y); }
  const D3DXVECTOR2& GetOffset() const { return m_vOffset; }
  GUIScene* GetChild() const { return m_pChild.Get(); }
  // True while the cursor lies outside the background (set by Update).
  bool IsCursorOutside() const { return m_bCursorOutside; }

  static inline GUIScene* s_pCurrent = nullptr;

  // The background picture (owned by the collector); null without one.
  CMeshObject2DRes* m_pBackground = nullptr;
  CTextManager* m_pTextManager = nullptr;
  CBackBufferTexture* m_pBackBufferTexture = nullptr;
  CMeshObject2DRes* m_pBackBufferPicture = nullptr;
  CRefPtr<CCursorTexture> m_pCursorTexture;
  nScript::Table m_Args;
  nScript::Table m_Table;
  bool m_bCapture = false;
  bool m_bChild = false;
  ST_CAMERA_STATE m_GuiCamera;
  ST_CAMERA_STATE m_SavedCamera;
  std::string m_sExitCursor = "ExitBlue";
  nScript::Function m_Update;
  CRefPtr<GUIScene> m_pChild;
  // The screen built in code opened last (owned when m_pOwnedCodeChild holds it); null once a
  // Lua child opens.
  CScene* m_pCodeChild = nullptr;
  std::unique_ptr<CScene> m_pOwnedCodeChild;
  std::string m_sNextScene;
  nScript::Table m_NextArgs;
  bool m_bNeedUpdate = true;
  D3DXVECTOR2 m_vOffset{0, 0};

 private:
  void MakeCurrent();
  void ApplyCamera(const ST_CAMERA_STATE& state);
  void SaveCamera(ST_CAMERA_STATE& state);
  void Request(E_GUI_ENGINE_REQUEST request);
  void CallProtected(int nArgs, const char* function);
  void CallTable(const char* function);
  void MakeBackBufferPicture();
  void MakeBackground(const std::string& texture);
  // The screen built in code of that name, as the GUI host answers; null when there is none.
  CScene* OpenCodeScene(const std::string& name);

  bool m_bCursorOutside = false;
};

// Registers the Lua class "GUISceneClass" (the engine's class list calls it).
void RegisterGUISceneClass();
