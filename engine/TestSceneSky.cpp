// The calendar, the time of day, the sky, sun, clouds and flares of the test scene's world.
#include "engine/TestScene.h"

void CTestScene::MakeTime() {}
void CTestScene::MakeSky(const std::string&) {}
void CTestScene::MakeFlares() {}
