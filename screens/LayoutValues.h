#pragma once
// The numbers of an interface layout as the screens built from it use them: the file is
// outside data, so a position that is not a finite number counts as 0 and a size that is
// negative or not finite as 0 (a picture's own size).
namespace nLayoutValues {

float Offset(float value);
float Size(float value);
// The alignment character of a text description: '>' right, '|' centre, anything else left.
char Alignment(char flag);

}  // namespace nLayoutValues
