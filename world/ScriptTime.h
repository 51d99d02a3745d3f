#pragma once
// The step times of scripted scenes: "m:s:f" (or with blanks: "m s f") gives minutes,
// seconds and frames of 1/30 s, returned in milliseconds.
//
// At most the first 255 characters are read and never past the text's end; fields beyond the
// third are ignored, missing fields count 0, a field that does not start with a number
// reads 0 and one that overflows an int reads the nearest int. A null text is 0.
float ParseScriptTime(const char* text);
