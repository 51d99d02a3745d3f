#pragma once
// A developer's scene for looking at one model file: the model (plain, layered or skinned,
// by its extension) with its box drawn in red lines, a marker skeleton beside it and a
// large background sphere; the camera orbits, zooms and lifts, the animation can be played
// or stepped frame by frame, the level of detail chosen, and the current frame is shown.
// Nothing in the game opens it:
//
//   auto* viewer = new CGdlViewerScene;
//   viewer->Build("models\\knight.gdl");   // reads "input.cfg" from the settings' directory
//   viewer->Activate(previous);            // made current by whoever opened it
//
// Escape (or Ctrl+Q) leaves for the main menu with the credits.
#include <cstdint>
#include <string>

#include "screens/CodeScene.h"
#include "screens/ViewerCameraControl.h"
#include "screens/ViewerMesh.h"

class CConfig;
class CFPSCounter;
class CInput;
class CTextManager;

namespace NGdlViewerScene {
class CViewerInfo;
}

class CGdlViewerScene : public CCodeScene {
 public:
  static constexpr const char* SCENE_NAME = "Сцена просмотра gdl-объектов";
  static constexpr const char* KEY_FILE = "input.cfg";

  CGdlViewerScene();
  // Deletes the cursor pictures and the model, then the owned objects.
  ~CGdlViewerScene() noexcept(false) override;

  // Loads the model of the path (the part after its last '\' or '/', a trailing '"' dropped)
  // and builds the scene round it. Failures of the model, its effects and "input.cfg" raise.
  void Build(const std::string& modelPath);

  void OnCallBack(const std::string& control, int value) override;
  void OnFrame() override;
  virtual void HandleMouse();
  virtual void HandleKeys();

  // The DirectInput key code of a key letter of "input.cfg" (its first character counts):
  // a 30, d 32, q 16, s 31, t 20, w 17, z 44; anything else 0 (upper case included).
  static std::uint8_t KeyCodeOfLetter(char letter);
  // The event table's index of a handler; -1 when none.
  static int FindCallback(void (CGdlViewerScene::*handler)(const std::string&));
  // The table's one entry: nothing to do.
  void OnNothing(const std::string& control);

  // The model path's file part: after the last '\' or '/', without a trailing '"'.
  static std::string FileNameOfPath(const std::string& path);

  CViewerMesh& GetViewedMesh() { return m_ViewedMesh; }
  NGdlViewerScene::CViewerInfo* GetInfo() const { return m_pInfo; }
  CViewerCameraControl& GetCameraControl() { return m_Control; }
  bool IsAnimating() const { return m_bAnimate; }
  int GetBoxLineCount() const { return m_nBoxLines; }

 private:
  void ReadKeys();
  void AddBoxLines();

  CTextManager* m_pTextManager = nullptr;  // owned by the collector
  CFPSCounter* m_pFrameCounter = nullptr;  // owned by the collector
  CInput* m_pInput = nullptr;
  CConfig* m_pConfig = nullptr;
  CViewerMesh m_ViewedMesh;                     // in the collector, not owned
  NGdlViewerScene::CViewerInfo* m_pInfo = nullptr;  // owned by the collector
  CViewerCameraControl m_Control;
  bool m_bAnimate = false;
  int m_nBoxLines = 0;
};
