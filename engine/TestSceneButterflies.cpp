// The butterflies of the test scene's world.
#include "engine/TestScene.h"
#include "terrain/ButterflyManger.h"

// The manager watches the walker from the next update on; until grass grows on the map (or
// while there is none) it releases nothing.
void CTestScene::MakeButterflies() { AddObject(new CButterflyManger("Butterfly")); }
