#pragma once
// Text from outside the program (a script's error, a file name) as it may go to a terminal,
// a log or a message box: a control character in it would drive the terminal that shows it
// (ESC starts a sequence that clears the screen or sets the window's title, BEL rings, CR
// writes over the line). Every control character is shown as '?', as the settings' notices
// show a refused value (platform/OutsideValue.h): C0 controls and DEL, C1 controls
// (U+0080..U+009F), and bytes that are not well-formed UTF-8 (a lone 0x9B is CSI to a
// terminal that reads 8-bit controls). Line feeds and tabs stay: they are the text's layout.
// Other UTF-8 text (Cyrillic messages) is kept as it is; '?' is kept, so the function can
// be applied twice.
#include <string>
#include <string_view>

std::string ShowControlCharacters(std::string_view text);
