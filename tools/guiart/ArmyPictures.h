#pragma once
// The art of the army screen, the notes book and the statistics screen, drawn from shapes:
//   army screen: the mask "AS_maskSelect.bmp" (800 x 600 layout: byte 110 + 10k over place
//   k, 50 and 60 over the dismiss buttons, 0 elsewhere), the selection frames
//   "AS_SelectionLevel1.tga".."AS_SelectionLevel5.tga", the soldier and empty-level pictures,
//   the closed places ("AS_PlacesDenied.tga"), the dismiss buttons in three states, and per
//   rank the lines between open places ("AS_Lines<rank>.tga", ranks 1..9), the open places
//   ("AS_PlacesAccessed<rank>.tga") and the hero's figure ("AS_TWarrior<rank>.tga");
//   notes book: the page stills "Notcl<frame>.tga" and masks "maskSelectNotes<frame>.bmp"
//   (100 next page, 200 previous page, 150 the pages, 255 the spine, 0 elsewhere);
//   statistics: "Bubbles.bmp" and the five "Stat_*.tga" pictures.
#include <vector>

#include "tools/guiart/GuiPictures.h"

std::vector<ST_GUI_FILE> MakeArmyPictures();
