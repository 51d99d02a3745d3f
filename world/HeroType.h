#pragma once
// The three hero classes; the class name is also the key of the class's entry in the Lua
// table Hero.
enum E_HERO_TYPE : int {
  Warrior = 0,
  Mage = 1,
  Valkyr = 2,
};
