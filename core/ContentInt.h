#pragma once
// Numbers of the content (scripts and their data tables) that the program keeps as integers.
// A Lua number is a double: NaN, the infinities and values beyond an integer's range have no
// integer, and a plain cast of them is undefined behaviour. ContentInt truncates toward zero,
// as a cast of an in-range value does, and refuses a value whose truncation lies outside
// low .. high with a CGameException naming the script and the field, so that a damaged or
// mistyped number stops the loading with a message that says where to look.
//
// (TruncateToInt, core/TruncateToInt.h, stays for the places that clamp by design: script
// methods' arguments and the values its header lists.)
#include <string>

int ContentInt(double value, int low, int high, const std::string& script, const std::string& field);
