#pragma once
// A developer's scene for trying shaders and measuring drawing: many copies of the creature
// model "torso" (effect "creature") placed by the script "posmesh", which sets the globals
//   begFrame  - the start frame of every copy (clamped into the model's frames)
//   countMesh - the number of copies including the viewed one, 1 .. 10001
//   curLOD    - the level of detail of every copy (clamped into the model's levels)
//   CalcPos(elapsedMs) - leaves the next position in the globals x, y, z
// The viewed copy is placed by CalcPos every update; the others once when built, in order.
// The first copy's frame and triangle count are shown with the three coordinate axes, and
// the camera is driven as in the model viewer with fixed keys (W S A D Q Z, T). Nothing in
// the game opens it:
//
//   auto* scene = new CTestShaderScene;
//   scene->Build();               // runs "posmesh.lua" from the archives
//   scene->Activate(previous);    // made current by whoever opened it
//
// Escape (or Ctrl+Q) leaves for the main menu with the credits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "screens/CodeScene.h"
#include "screens/ViewerCameraControl.h"
#include "screens/ViewerMesh.h"
#include "script/Function.h"
#include "script/Table.h"

class CConfig;
class CFPSCounter;
class CInput;
class CRenderString;
class CTextManager;

class CTestShaderScene : public CCodeScene {
 public:
  static constexpr const char* SCENE_NAME = "TestShaderScene";
  static constexpr const char* SCRIPT_NAME = "posmesh";
  static constexpr const char* MODEL_NAME = "torso";
  static constexpr const char* MODEL_EFFECT = "creature";
  static constexpr int MODEL_LOAD_FLAGS = 9;
  static constexpr int MAX_MESH_COUNT = 10001;

  CTestShaderScene();
  // Deletes the info string, the cursor pictures, the script references and every copy,
  // then the owned objects.
  ~CTestShaderScene() noexcept(false) override;

  // Runs the script and builds the copies, the axes, the texts and the camera. A "countMesh"
  // outside 1 .. 10001 (or not a number), a missing "CalcPos" and a position that is not
  // three numbers raise CGameException naming them.
  void Build();

  void OnCallBack(const std::string& control, int value) override;
  void OnFrame() override;
  virtual void HandleMouse();
  virtual void HandleKeys();

  // Calls CalcPos with the elapsed milliseconds and returns ("x", "y", "z").
  D3DXVECTOR3 CalcPos(float elapsedMs);

  // This scene's key letters: A 30, D 32, Q 16, S 31, T 20, W 17, Z 44; anything else 0
  // (lower case included).
  static std::uint8_t KeyCodeOfLetter(char letter);
  static int FindCallback(void (CTestShaderScene::*handler)(const std::string&));
  void OnNothing(const std::string& control);

  CViewerMesh& GetViewedMesh() { return m_ViewedMesh; }
  std::size_t GetCopyCount() const { return m_Copies.size(); }
  CViewerMesh& GetCopy(std::size_t index) { return *m_Copies.at(index); }
  CRenderString* GetInfoString() const { return m_pInfoString.get(); }
  CViewerCameraControl& GetCameraControl() { return m_Control; }
  int GetMeshCount() const { return m_nMeshCount; }
  int GetStartFrame() const { return m_nStartFrame; }
  int GetLod() const { return m_nLod; }
  bool IsAnimating() const { return m_bAnimate; }

 private:
  void RunScript();
  // Loads the model into a copy: the start frame, no animation, the level of detail.
  void SetUpCopy(CViewerMesh& mesh);
  void PlaceModel(CViewerMesh& mesh, const D3DXVECTOR3& position);
  // The globals ("x", "y", "z"); raises when one of them is not a number.
  D3DXVECTOR3 ReadPosition() const;

  CTextManager* m_pTextManager = nullptr;  // owned by the collector
  CFPSCounter* m_pFrameCounter = nullptr;  // owned by the collector
  CInput* m_pInput = nullptr;
  CConfig* m_pConfig = nullptr;
  CViewerMesh m_ViewedMesh;  // in the collector, not owned
  std::vector<std::unique_ptr<CViewerMesh>> m_Copies;  // countMesh - 1, in the collector, not owned
  std::unique_ptr<CRenderString> m_pInfoString;
  CViewerCameraControl m_Control;
  // The script's globals and its CalcPos, held by this scene alone.
  nScript::Table m_Globals;
  nScript::Function m_CalcPos;
  float m_fStartFrame = 0.0f;  // "begFrame" and "curLOD" as the script gave them
  float m_fLod = 0.0f;
  int m_nMeshCount = 0;
  int m_nStartFrame = 0;
  int m_nLod = 0;
  bool m_bAnimate = false;
};
