// The battle camera's control of the tactical level: a placeholder until the camera control
// joins; the camera stays where the turn engine's flights put it.
#include "tactic/TacticLevel.h"

#include "gui/GUIScene.h"

void CTacticLevel::OnFrame() {}
void CTacticLevel::LoadCameraControl() {}
