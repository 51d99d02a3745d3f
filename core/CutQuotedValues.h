#pragma once
// Error messages quote outside values: a file name, a texture name, a script's string. Such
// a value can be of any size (a texture name of megabytes made an error log and standard
// error of as much), so each message is cut before it is kept or shown: a quoted value
// ('...' or "...") longer than MAX_QUOTED_VALUE bytes keeps its start and a note of how much
// was left out, and a message still longer than MAX_MESSAGE bytes keeps its head and its end
// (where the source is named) around such a note. UTF-8 characters are not split, and a
// value already cut is not cut again.
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t MAX_QUOTED_VALUE = 256;
constexpr std::size_t MAX_MESSAGE = 16384;

std::string CutQuotedValues(std::string_view text);
