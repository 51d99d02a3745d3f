// CWorldLevel: the world objects, made in the order of the configuration's list.
// (Being built: the bodies come with the world object creation.)
#include "world/WorldLevel.h"

void CWorldLevel::CreateObjects(LoadWorldLevel& /*loadingScreen*/, E_HERO_TYPE /*heroType*/) {}
void CWorldLevel::InitHeroArmy(E_HERO_TYPE heroType) { StaticInit(heroType); }
void CWorldLevel::CreateArmies() {}
void CWorldLevel::CreateHudIcons() {}
