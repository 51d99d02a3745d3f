#include "editor/AnimItemText.h"

bool SplitAnimItem(const std::string&, std::string&, std::string&, float&) { return false; }
std::string MakeAnimItem(const std::string& a, const std::string& b, float) { return a + ", " + b; }
