#pragma once
// The base of every screen and level. A scene owns its objects through two collectors
// (itself, and m_SecondCollector), runs its own fixed ticks of 1000/30 ms, updates and draws
// its objects, may show a reference-counted sub-scene over itself, and answers the engine's
// calls. Scenes never switch themselves: they name their successor through GetNextScene
// and set the engine's state; the engine switches between frames.
#include <string>

#include "core/CallBackObject.h"
#include "core/RefPtr.h"
#include "core/UpdateObject.h"
#include "core/UsualCollector.h"
#include "platform/WinTypes.h"

class CEngine;
class CGlobalTimer;
namespace nScript {
class Table;
}

class CScene : public CCallBackObject, public CUsualCollector {
 public:
  explicit CScene(CScene* parentScene = nullptr);
  ~CScene() noexcept(false) override;

  void OnCallBack(const std::string& /*name*/, int /*value*/) override {}
  // Called by the engine when the scene becomes current.
  virtual void Activate(CScene* previousScene) { m_pPrevScene = previousScene; }
  // Called by the engine when the scene becomes current again after the scene it opened.
  virtual void Resume() {}
  // The scene to switch to; null when there is none.
  virtual CScene* GetNextScene() { return nullptr; }
  virtual void Update(float elapsedMs);
  virtual void Render();
  // As a sub-scene, an overlay lets its parent go on updating and is drawn over it.
  virtual bool IsOverlay() { return true; }
  virtual void ReleaseSubScene() { m_pSubScene.Release(); }
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // Window messages; true when handled.
  virtual bool MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The scene's Lua table, handed out through the caller's handle (the Lua layer sits above
  // this one). The base has none and leaves the handle empty as it was given.
  virtual void GetScriptTable(nScript::Table& /*table*/) {}
  virtual void OnFrame() {}
  virtual void OnFixedTick() {}

  // Deletes the owned objects of both collectors (second first). Derived scenes call it in
  // their destructors so that objects go while the scene is still whole.
  void DeleteOwnedObjects() override;
  // The scene owns the object (first collector).
  void AddObject(CUpdateObject* object) override { CUsualCollector::AddObject(object); }

  void SetSubScene(CScene* subScene) { m_pSubScene = subScene; }
  CScene* GetSubScene() const { return m_pSubScene.Get(); }
  CScene* GetParentScene() const { return m_pParentScene; }
  CScene* GetPrevScene() const { return m_pPrevScene; }
  const std::string& GetName() const { return m_sName; }
  float GetLastElapsed() const { return m_fElapsed; }

  std::string m_sName;
  CEngine* m_pEngine;
  CScene* m_pPrevScene = nullptr;
  float m_fElapsed = 0.0f;
  CRefPtr<CScene> m_pSubScene;
  CScene* m_pParentScene;
  CUsualCollector m_SecondCollector;
  float m_fTickStep = FIXED_STEP_MS;
  float m_fTickAccum = 0.0f;

 private:
  CGlobalTimer* m_pTimer = nullptr;  // fetched at the first update and kept
};
