// The forest of the test scene's world.
#include "engine/TestScene.h"

void CTestScene::MakeForest() {}
