#pragma once
// A modder's hands on the world editor of the running game: the run that opens the editor's
// window over the map, the window's controls found on the screen and clicked, a combo box's
// item chosen from its drop-down list, and the camera set looking down at a place. It reads
// the window's layout and the camera only to know where to click; every act is an input
// event, but for the camera, which the editor's tests place directly.
#include <cstdint>
#include <string>

#include "platform/D3DX9Math.h"
#include "tests/e2e/support/EngineHarness.h"

class EditorDialog;
class ScriptableRenderObject3D;

namespace nEditorDriver {

// Wide enough for the whole window (1024 x 530 with its caption), with the map below it.
constexpr int kEditorWidth = 1024;
constexpr int kEditorHeight = 640;

// The game started straight on the map with the editor: "EditorUtils.lua" with
// enableEditor = true, and neither "-nologo" nor a recording (the editor alone skips the
// menu and the videos).
ST_ENGINE_RUN EditorRun();

EditorDialog* Window();
// The top of the window's client area on the screen, below its caption bar.
int ClientTop();
// The middle of a control on the screen; false when the control is missing or hidden.
bool ControlCentre(int id, int& x, int& y);
bool ClickControl(CEngineHarness& game, int id);
// Opens the combo box with a click and clicks the item of that text (UTF-8) in its drop-down
// list, which hangs below the box in rows of equal height from its top item on.
bool ChooseItem(CEngineHarness& game, int id, const std::string& utf8);

// The object whose box the editor has selected, or null.
ScriptableRenderObject3D* Selected();
// Where the object stands, at the ground's height there.
D3DXVECTOR3 GroundPlace(ScriptableRenderObject3D* object);
// The camera over the world point, looking down at it from the south at 60 degrees; the
// editor's camera stays where it is put (the hero, far from the town, does not pull it).
void LookAt(CEngineHarness& game, const D3DXVECTOR3& target, float distance);
// The pixel of the editor's run where the camera shows the point, 8 pixels inside the screen.
bool ToScreen(const D3DXVECTOR3& p, int& x, int& y);
// The largest difference of the two pixels' colour channels.
int ColourDistance(std::uint32_t a, std::uint32_t b);

}  // namespace nEditorDriver
