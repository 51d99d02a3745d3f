// The grass presence map and the node grass of the test scene's world.
#include "engine/TestScene.h"

void CTestScene::MakeNodeGrass() {}
