#include "screens/LayoutValues.h"

#include <cmath>

namespace nLayoutValues {

float Offset(float value) { return std::isfinite(value) ? value : 0.0f; }

float Size(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

char Alignment(char flag) { return flag == '>' || flag == '|' ? flag : '<'; }

}  // namespace nLayoutValues
