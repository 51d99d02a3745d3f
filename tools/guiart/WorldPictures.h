#pragma once
// The world map's art of the demo content: the loading screen's background, bar outline and
// bar strip for each hero class, the five heads-up icons, the compass dial and needle, the conversations' dialog
// picture (see WorldArtLayout.h).
#include <vector>

#include "tools/guiart/GuiPictures.h"

std::vector<ST_GUI_FILE> MakeWorldPictures();
