#pragma once
// The saved games offered by the load and save screens: "game*.sav" files in a folder that
// have their thumbnail "<name>.bmp" beside them, newest first.
#include <string>
#include <vector>

namespace nScript {

// Names (without ".sav") of the saved games in the folder (with a trailing '/'). With
// skipAutoSaves the automatic saves "game0" and "game00" are left out. Files of equal
// time come in no defined order. A missing folder gives an empty list.
std::vector<std::string> ListSaveFiles(const std::string& folder, bool skipAutoSaves);

}  // namespace nScript
