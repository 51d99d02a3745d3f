#include "world/WorldKeyActions.h"

E_WORLD_KEY_ACTION CWorldKeyActions::ActionOf(std::uint8_t code) {
  switch (code) {
    case 63: return WKA_QUICK_SAVE;
    case 66: return WKA_QUICK_LOAD;
    case 1: return WKA_GAME_MENU;
    case 2: return WKA_PRESET_1;
    case 3: return WKA_PRESET_2;
    case 4: return WKA_PRESET_3;
    case 50: return WKA_MAP;
    case 48: return WKA_SPELL_BOOK;
    case 36: return WKA_NOTES;
    case 22: return WKA_ARMY;
    case 23: return WKA_INVENTORY;
    default: return WKA_NONE;  // L, F1 and F4 among them: kept free on the world map
  }
}

const char* CWorldKeyActions::PresetName(E_WORLD_KEY_ACTION action) {
  switch (action) {
    case WKA_PRESET_1: return "p1";
    case WKA_PRESET_2: return "p2";
    case WKA_PRESET_3: return "p3";
    default: return nullptr;
  }
}
