#pragma once
// The code-built spell book's pictures of the demo content: the four page masks
// ("maskSelectPage1Fire.bmp", "maskSelectPage2Water.bmp", "maskSelectPage3Air.bmp",
// "maskSelectPage4Earth.bmp": the byte of each pixel is the number of the control there, see
// SpellBookLayout.h) and the large picture of every spell in the demo book (school name +
// two-digit slot number + ".tga", e.g. "air07.tga").
#include <vector>

#include "tools/guiart/GuiPictures.h"

std::vector<ST_GUI_FILE> MakeSpellBookPictures();
