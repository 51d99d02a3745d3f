#pragma once
// The kit keeps its texts as wide characters; the game speaks code page 1251. These turn
// one into the other. A character the code page lacks becomes '?'.
#include <string>
#include <string_view>

std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view cp1251);
// One code page 1251 byte as a wide character (0x98, unused by the page, gives U+FFFD).
wchar_t WideFromAnsiByte(unsigned char byte);
