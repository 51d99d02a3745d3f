// The butterflies of the test scene's world.
#include "engine/TestScene.h"

void CTestScene::MakeButterflies() {}
