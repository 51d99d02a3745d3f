#pragma once
// The hero choice screen: a Lua-described screen (GUIScene["ChooseHeroScene"]) with its own
// clear colour and a 3D camera looking at the carousel of heroes (ChooseHeroRotator, which
// the screen's script creates). The main menu creates it for its "NewGame" choice and loads
// it under the name "ChooseHeroScene".
//
// The screen's table holds, besides the usual screen entries:
//   clearColor = {r, g, b}      0 to 255 each; only the low 8 bits of the truncated value count
//   cameraInfo = {ax, ay, az,   camera rotation in degrees
//                 cx, cy, cz,   camera target
//                 dist}         distance from the target
// Missing numbers read as 0; a missing table reads as all zeros.
//
// Accepting is the script's ChooseScene("WorldLevel"); cancelling (the Lua method OnCancel)
// goes back to the scene it was opened over, the main menu.
#include <string>

#include "gui/GUIScene.h"
#include "platform/D3D9Types.h"
#include "render/CameraState.h"

class CCamera;

class ChooseHeroScene : public GUIScene {
 public:
  // The native screen: the GUI camera state is prepared, the screen's own camera state zeroed.
  ChooseHeroScene();
  ~ChooseHeroScene() noexcept(false) override;

  // Makes the scene's collector current, runs the GUIScene load of `name` (with an empty
  // argument table and no back-buffer capture, whatever is given), then sets the clear colour
  // (the engine's, through the screens host) and the camera from the screen's table.
  void Load(std::string name, const nScript::Table& args, bool capture) override;
  // The plain scene activation (previous scene remembered), then the camera takes the
  // screen's camera state. The GUIScene activation is not run.
  void Activate(CScene* previousScene) override;
  // The cursor shows "Default", then the GUIScene update.
  void Update(float elapsedMs) override;
  // Clears the input and asks the engine for the next scene; the pending next-scene name
  // is left as it is (none: back to the previous scene).
  int OnCancel(nScript::TableGet& args) override;

  // The clear colour read at Load (opaque, 0xAARRGGBB).
  D3DCOLOR GetClearColor() const { return m_dwClearColor; }
  const ST_CAMERA_STATE& GetCameraState() const { return m_CameraState; }

  // The clear colour of the whole frame: "clearColor" {r, g, b} made opaque; each number is
  // truncated towards zero and only its low 8 bits are kept (300 gives 44).
  static D3DCOLOR MakeClearColor(const nScript::Table& rgb);

 private:
  CCamera* m_pCamera = nullptr;
  ST_CAMERA_STATE m_CameraState;
  D3DCOLOR m_dwClearColor = 0;
};
