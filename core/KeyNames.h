#pragma once
// Key names as scripts and binding files write them, and the names shown to the player.
// Codes are the keyboard device's key codes (platform/DIKeyCodes.h).
#include <cstdint>
#include <string>

// Codes that the keyboard never reports: "shift", "ctrl" and "alt" stand for either side
// of the modifier in bindings, and the action table binds the mouse buttons with 240-242.
constexpr std::uint8_t KEY_MOUSE_LEFT = 240;
constexpr std::uint8_t KEY_MOUSE_RIGHT = 241;
constexpr std::uint8_t KEY_MOUSE_MIDDLE = 242;
constexpr std::uint8_t KEY_ANY_SHIFT = 243;
constexpr std::uint8_t KEY_ANY_CTRL = 244;
constexpr std::uint8_t KEY_ANY_ALT = 245;
// What an unknown name gives; no key event carries it.
constexpr std::uint8_t KEY_UNKNOWN = 255;

class CKeyNames {
 public:
  // The code of a name, whatever the case of its letters A-Z; KEY_UNKNOWN for an unknown one.
  static std::uint8_t NameToCode(std::string name);
  // The display name of the key whose code is the low byte of code; "" for codes without one.
  static std::string CodeToName(unsigned code);
};
