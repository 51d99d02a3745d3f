#pragma once
// The art of the screens built from layout records: the battle victory panel
// ("scrVictoryBgnd.tga"), the map legend's panel ("scrLegendBgnd.tga"), its button picture
// ("scrLegendButton.tga") and the mask that tells its mask buttons apart ("scrLegendMask.bmp":
// the green byte of a pixel is the slot of the button there, 0 for none).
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

std::vector<ST_GUI_FILE> MakeScreenPictures();
