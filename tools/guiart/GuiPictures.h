#pragma once
// The interface art of the demo content, drawn from nothing but shapes and gradients: the
// push button in its three states, the round and the gem buttons with their highlights, the
// window, the tooltip back, the inventory slot with its selection frame and place picture,
// the unit icon back, three artefact pictures, the empty-slot picture and the mask bitmap.
#include <string>
#include <vector>

struct ST_GUI_FILE {
  std::string name;   // the file name, stored flat in the archive
  std::string bytes;  // the file's contents
};

std::vector<ST_GUI_FILE> MakeGuiPictures();
