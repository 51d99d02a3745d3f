#pragma once
// Moving an element into the top layer of the current GUI scene: its second collector,
// which is updated before and drawn after the first, so the element lies over every element
// of the first. Without a current scene nothing happens.
namespace nGUI {

class iGUIElement;

void MoveToTopLayer(iGUIElement* element);

}  // namespace nGUI
