#pragma once
// What the terrain and vegetation need of the hero, who lives in a higher layer: the hero
// (or a test scene's figure) installs these hooks; null hooks mean there is no hero.
#include "platform/D3DX9Math.h"

struct STerrainHooks {
  // The hero's position.
  static inline bool (*s_pfnGetHeroPosition)(D3DXVECTOR3& out) = nullptr;
  // Whether the hero is walking.
  static inline bool (*s_pfnIsHeroMoving)() = nullptr;
  // Whether a battle is under way (the world map is not shown).
  static inline bool (*s_pfnIsInBattle)() = nullptr;
  // The field of the battle under way on the world map: its centre and radius; false (or a
  // null hook) when there is none.
  static inline bool (*s_pfnGetBattleField)(D3DXVECTOR3& centre, float& radius) = nullptr;
};
