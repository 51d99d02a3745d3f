#pragma once
// The angle of a 2D vector (x, z) in radians: atan2(x, z), plus 2 pi when x is negative,
// so in [0, 2 pi).
float VectorAngle2D(float x, float z);
