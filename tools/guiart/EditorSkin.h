#pragma once
// The world editor's dialog skin "EditorSkin.tga" (128 x 128): a button face, a light
// field, the check box and its tick, the radio ring and its dot, the drop button with its
// arrow and the light back of an open list, each at the place gui/DXUTSkinLayout.h names.
// Modders may repaint the picture freely as long as each part stays in its rectangle.
#include <vector>

#include "tools/guiart/GuiPictures.h"

std::vector<ST_GUI_FILE> MakeEditorSkin();
