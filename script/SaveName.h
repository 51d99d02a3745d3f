#pragma once
// Names of saved games. The scripts choose them ("game0", "game7", "g_log" ...) and they
// become file names in "Saves/", so only letters, digits, '_' and '-' are allowed, at most
// MAX_SAVE_NAME_LENGTH of them: no path separators, dots or other characters that could
// take a save out of its folder or over another file.
#include <cstddef>
#include <string>

namespace nScript {

constexpr std::size_t MAX_SAVE_NAME_LENGTH = 64;

bool IsValidSaveName(const std::string& name);
// Throws CGameException naming the save when the name is not allowed.
void CheckSaveName(const std::string& name);

}  // namespace nScript
