#pragma once
// The angle of a 2D vector in radians, measured from its second axis towards its first:
// atan2(x, z), plus 2 pi when x is negative, so in [0, 2 pi). Ground vectors pass (x, z);
// screen vectors pass (x, y), the angle then runs clockwise from the screen's up.
float VectorAngle2D(float x, float z);
