#pragma once
// Text crosses between two encodings: the game's single-byte code page 1251 (in-game text,
// fonts of 256 glyphs, scripts) and UTF-8 (log lines, message boxes, file names, typed
// text). Both directions go through the system's iconv, in this one place.
#include <string>
#include <string_view>

// UTF-8 of code page 1251 text; the one byte the page leaves unused (0x98) becomes U+FFFD.
std::string Utf8FromCp1251(std::string_view cp1251);

// Code page 1251 of UTF-8 text. A character the page lacks, and each malformed UTF-8
// sequence, becomes `replacement`; a replacement of '\0' drops them instead.
std::string Cp1251FromUtf8(std::string_view utf8, char replacement = '?');
