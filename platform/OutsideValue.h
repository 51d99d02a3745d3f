#pragma once
// A value that came from outside the program (an environment variable) as it can be shown in
// a message on a terminal: in double quotes, bytes outside printable ASCII as '?', and cut
// after MAX_SHOWN_CHARACTERS with "..." so that a huge value cannot flood the terminal.
#include <cstddef>
#include <string>

inline constexpr std::size_t MAX_SHOWN_CHARACTERS = 40;

std::string QuoteOutsideValue(const char* value);
