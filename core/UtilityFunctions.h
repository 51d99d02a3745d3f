#pragma once
// Small helpers used across the program: orientation of three points, angle wrapping,
// quantised random numbers, the executable's name, rotation matrices to Euler angles,
// fitting an object's footprint to the terrain, console text and string splitting.
// (The ray/triangle test of picking lives in core/IntersectRayTriangle.h.)
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

// True when (p1 - p2) x (p3 - p2) >= 0, computed in single precision: p3 lies left of, or
// on, the line from p2 toward p1 (x right, y up).
bool TestOrientation2D(float x1, float y1, float x2, float y2, float x3, float y3);
bool TestOrientation2D(const float p1[2], const float p2[2], const float p3[2]);
// The same on x and z of three positions.
bool TestOrientation2D(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);

// Wraps the angle (degrees) into [0, 360); 360 becomes 0. A value that is not finite
// becomes 0. Returns the pointer.
float* NormalizeAngle360(float* angle);
// The same on y, x and z.
D3DXVECTOR3* NormalizeAngles360(D3DXVECTOR3* angles);

// A random multiple of 1 / scale between a and b (exchanged when a > b), drawn from the
// engine's 15-bit generator; b itself is reached only by the generator's largest value.
float RandomFloat(float a, float b, float scale);

// The running executable's file name without its directory; empty when it cannot be read.
std::string GetExeFileNameA();
std::wstring GetExeFileNameW();

// Euler angles (x, y, z, radians) of a rotation matrix m = RotationZ(z) * RotationY(y) *
// RotationX(x). Returns the number of solutions: 1 when m._31 is exactly 1 or -1 (second
// untouched), else 2 (the second with y = -pi - first y).
int MatrixToEulerAngles(const D3DXMATRIX& m, D3DXVECTOR3* first, D3DXVECTOR3* second);

// Fits the ground rectangle of an object to the terrain, whose heights it asks the core host
// (ICoreHost::GetTerrainHeight in core/CoreHost.h; 0 everywhere while no terrain is loaded).
// corners are the footprint's four corners in the object's frame, in ring order (their y is
// set to 0); transform is the object's world matrix. Gives the pitch and roll (degrees) that
// tilt the flat footprint onto the terrain under its corners and the terrain height of the
// corner the fit rests on. position is accepted for the callers' sake and changes nothing. A
// footprint or terrain without a normal (degenerate corners) gives pitch and roll 0.
void AlignToTerrain(D3DXVECTOR3* corners, const D3DXVECTOR3& position, D3DXMATRIX transform, float* pitch,
                    float* roll, float* height);

// Console text on the process's standard output, written only when it is a terminal (a
// process without one shows nothing). The cursor is placed at column x, row y from 0.
void SetConsoleCursor(int x, int y);
void ClearConsoleScreen();
void WriteConsoleText(const char* text);

// The fields between the separators, in order: "" gives one empty field, two separators
// in a row an empty field, a trailing separator an empty last field.
std::vector<std::string> SplitString(const std::string& text, char separator);
