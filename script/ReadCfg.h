#pragma once
// The configuration of the world map that the world level needs while it builds a
// continent, read from the Lua table WorldLevel (which the scripts define first): the
// names to load, camera and hero speeds, water, grass, icons, flares, the hero's start,
// tree properties and forests. The world level makes one instance per level (Instance),
// calls Load and reads the records' containers; it deletes the instance when it goes.
// The older records (continents, trees, objects, enemies, houses, NPCs, castles) read the
// keyword-file form of the same data and are not filled by Load.
#include "core/Singleton.h"
#include "script/KWLuaRecords.h"
#include "script/KWScannerRecords.h"

class CReadCfg : public CSingleton<CReadCfg> {
 public:
  // g_nCfgContinent = WorldLevel.curContinent truncated toward zero; then the Lua-based
  // records in the order: classes, camera speed, hero speed, water, grass, icons, flares,
  // hero position, tree properties, forests. Each appends to what it holds.
  void Load();

  KWClasses m_Classes;
  KWCameraSpeed m_CameraSpeed;
  KWHeroSpeed m_HeroSpeed;
  KWContinent m_Continent;
  KWWater m_Water;
  KWGrass m_Grass;
  KWForest m_Forest;
  KWTrees m_Trees;
  KWTreesProperties m_TreesProperties;
  KWObjects m_Objects;
  KWIcons m_Icons;
  KWFlares m_Flares;
  KWEnemies m_Enemies;
  KWHouses m_Houses;
  KWHeroPos m_HeroPos;
  KWNPC m_NPC;
  KWCastles m_Castles;
};
