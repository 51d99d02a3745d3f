#pragma once
// From the right-handed, column-vector space of the imported scene (+z toward the viewer)
// to the game's left-handed, row-vector space (v * M): z is negated and matrices are
// mirrored by S = diag(1, 1, -1) and transposed. Triangles change their winding so that
// front faces stay clockwise as seen from the viewer.
#include <assimp/matrix4x4.h>
#include <assimp/vector3.h>

#include <array>

namespace nLeftHanded {

// A left-handed row-vector matrix: m[row][column], translation in row 3.
using Matrix = std::array<std::array<float, 4>, 4>;

inline aiVector3D Point(const aiVector3D& v, float scale) { return {v.x * scale, v.y * scale, -v.z * scale}; }
inline aiVector3D Direction(const aiVector3D& v) { return {v.x, v.y, -v.z}; }

// S * m * S, transposed; the translation multiplied by scale.
inline Matrix RowMatrix(const aiMatrix4x4& m, float scale) {
  const float s[4] = {1, 1, -1, 1};
  Matrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[c][r] = s[r] * m[r][c] * s[c];
  }
  for (int c = 0; c < 3; ++c) out[3][c] *= scale;
  return out;
}

}  // namespace nLeftHanded
