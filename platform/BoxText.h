#pragma once
// What a message box can show. SDL draws an X11 box as wide as its longest line and as tall
// as all its lines: a line of a few thousand characters asks X for a window past its size
// limit, X answers BadAlloc and no box appears, while the game waits for the click. So a
// box shows at most BOX_MAX_LINES lines of at most BOX_LINE_CHARACTERS characters (UTF-8
// characters, not bytes), a size every screen shows whole: a longer line is wrapped (after
// its last space in the second half of the row, else anywhere), and when the lines are
// still too many, the last line shown is the caller's note of where the rest is. Text that
// fits is returned unchanged, so fitting twice is fitting once.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t BOX_LINE_CHARACTERS = 100;
inline constexpr std::size_t BOX_MAX_LINES = 30;

// restNote: one line (cut to BOX_LINE_CHARACTERS) that ends a text cut short.
std::string FitTextToBox(std::string_view text, std::string_view restNote);
