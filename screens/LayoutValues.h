#pragma once
// The values of an interface layout as the screens built from it use them: the file is
// outside data, so a position that is not a finite number counts as 0 and a size that is
// negative or not finite as 0 (a picture's own size).
#include <string>

class CMeshObject2DRes;

namespace nLayoutValues {

float Offset(float value);
float Size(float value);
// The alignment character of a text description: '>' right, '|' centre, anything else left.
char Alignment(char flag);
// A new picture with that effect and texture; an empty name (a record that is missing or
// leaves it out) loads nothing instead of asking the file system for a nameless file.
CMeshObject2DRes* NewPicture(const std::string& effect, const std::string& texture);

}  // namespace nLayoutValues
