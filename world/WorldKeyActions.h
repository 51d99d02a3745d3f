#pragma once
// What a key pressed on the world map does. The fixed keys are DirectInput key codes; the
// hero's movement keys come from the Lua table Input and stop a walk to a target.
#include <cstdint>

enum E_WORLD_KEY_ACTION {
  WKA_NONE,
  WKA_QUICK_SAVE,  // F5
  WKA_QUICK_LOAD,  // F8
  WKA_GAME_MENU,   // Escape
  WKA_PRESET_1,    // 1, 2, 3: the camera presets "p1" to "p3"
  WKA_PRESET_2,
  WKA_PRESET_3,
  WKA_MAP,          // M
  WKA_SPELL_BOOK,   // B
  WKA_NOTES,        // J
  WKA_ARMY,         // U
  WKA_INVENTORY,    // I
};

class CWorldKeyActions {
 public:
  // The action of a fixed key; WKA_NONE for every other code.
  static E_WORLD_KEY_ACTION ActionOf(std::uint8_t code);
  // The name of a camera preset action ("p1" to "p3"); null for any other action.
  static const char* PresetName(E_WORLD_KEY_ACTION action);
};
