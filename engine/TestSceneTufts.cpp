// The grass tufts around the walker in the test scene's world.
#include "engine/TestScene.h"

void CTestScene::MakeTufts() {}
