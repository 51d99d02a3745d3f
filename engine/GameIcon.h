#pragma once
// The game's window icon (resource 5 of the window class): a raven on a night-blue medallion
// with a gold rim, drawn in code so that the program carries its own art.
#include <vector>

#include "platform/WinTypes.h"

constexpr int GAME_ICON_RESOURCE = 5;
constexpr int GAME_ICON_SIZE = 32;

// GAME_ICON_SIZE x GAME_ICON_SIZE ARGB pixels, rows top first; transparent outside the medallion.
std::vector<DWORD> GameIconPixels();

// Registers the picture as icon resource GAME_ICON_RESOURCE with the platform layer.
bool RegisterGameIcon();
