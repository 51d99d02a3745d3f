#pragma once
// The keyboard device's key code (DIKeyCodes.h) of a physical key position. Platform-
// internal: the keyboard device turns the system's key events into records with it.

namespace platform_detail {

// The key code of an SDL scancode; 0 for keys the keyboard device does not report.
int DikFromScancode(int scancode);

}  // namespace platform_detail
