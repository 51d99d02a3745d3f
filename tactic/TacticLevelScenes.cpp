// The tactical level's screens: the spell book, the game menu, defeat and victory, and the
// return from them (see TacticLevel.h).
#include "tactic/TacticLevel.h"

#include "gui/GUIScene.h"

void CTacticLevel::OpenSpellBook() {}
void CTacticLevel::OpenGameMenu() {}
void CTacticLevel::Defeat(const std::string& /*picture*/) {}
void CTacticLevel::Victory() {}
void CTacticLevel::Resume() {}
CScene* CTacticLevel::GetNextScene() { return nullptr; }
std::string CTacticLevel::StoryUnitPicture() const { return {}; }
std::string CTacticLevel::StoryPictureOfUnit(const std::string& /*unitName*/) { return {}; }
