// CWorldLevel: the saved game's thumbnail and the options.
// (Being built: the bodies come with the world level's saving.)
#include "world/WorldLevel.h"

void CWorldLevel::SaveGameScreen(int /*kind*/) {}
bool CWorldLevel::SaveOptions() { return false; }
