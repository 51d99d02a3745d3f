#pragma once
// The text of one animation item of an animated decoration as the editor lists it:
// "object, animation, weight" (the weight written with two decimals, e.g. "a, b, 0.50").
#include <string>

// Splits an item: a = the text before the first comma, b = the text between the first ", "
// and the next comma, c = the number after the last ", ". Items that are not of three
// parts, or whose weight is not a finite number, are refused (false; the outputs are left
// as they were).
bool SplitAnimItem(const std::string& text, std::string& a, std::string& b, float& c);

// The item text of the three parts ("%s, %s, %.2f").
std::string MakeAnimItem(const std::string& a, const std::string& b, float c);
