#pragma once
// The art of the screens built from layout records: the battle victory panel
// ("scrVictoryBgnd.tga"), the map legend's panel ("scrLegendBgnd.tga"), its button picture
// ("scrLegendButton.tga") and the mask that tells its mask buttons apart ("scrLegendMask.bmp":
// the green byte of a pixel is the slot of the button there, 0 for none), its close button
// ("scrLegendClose.tga"), and the marks of the map screen ("mapMarkTown.tga",
// "mapMarkHero.tga", "mapMarkArmy.tga").
#include <cstdint>
#include <vector>

#include "tools/guiart/GuiPictures.h"

// The mask's button areas, in panel pixels (the panel and the mask are the same size).
constexpr int LEGEND_WIDTH = 320;
constexpr int LEGEND_HEIGHT = 240;
constexpr int LEGEND_BUTTON_LEFT = 40;
constexpr int LEGEND_BUTTON_TOP = 60;
constexpr int LEGEND_BUTTON_WIDTH = 240;
constexpr int LEGEND_BUTTON_HEIGHT = 40;
constexpr int LEGEND_BUTTON_STEP = 60;  // the second button lies this far below the first
// The close button, at the panel's top right.
constexpr int LEGEND_CLOSE_LEFT = 284;
constexpr int LEGEND_CLOSE_TOP = 12;
constexpr int LEGEND_CLOSE_SIZE = 24;

// The marks: square pictures with a centre of one colour.
constexpr int MAP_MARK_SIZE = 16;
constexpr std::uint32_t MAP_MARK_TOWN = 0xFFFFD040u;
constexpr std::uint32_t MAP_MARK_HERO = 0xFFFFFFFFu;
constexpr std::uint32_t MAP_MARK_ARMY = 0xFFE02020u;

std::vector<ST_GUI_FILE> MakeScreenPictures();
