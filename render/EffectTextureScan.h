#pragma once
// The scan of an effect file's text for the textures it declares. The text is cut into
// tokens at blanks, tabs, line ends, commas and semicolons; "//" and "/* */" comments are
// skipped, and a double-quoted string is one token. Tokens are compared lower-cased. The
// scan stops at the first "technique" token; every "texture" token before it declares a
// texture whose variable name is the next token, in the case written. A "texture" with
// no token after it declares nothing.
#include <string>
#include <vector>

std::vector<std::string> ScanEffectTextures(const char* text);
