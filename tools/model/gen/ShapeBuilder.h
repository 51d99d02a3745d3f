#pragma once
// Builds flat-shaded low-poly geometry for the demo models out of convex faces (boxes,
// pyramids, roof prisms), one glTF primitive per material. For skinned figures every
// corner is bound to a bone, and the corners on one side of a box may share their weight
// with a second bone so that joints bend softly.
#include <array>
#include <vector>

#include "tools/model/gen/GltfDocument.h"

using Vec3 = std::array<float, 3>;

struct ST_SKIN_BIND {
  int m_nBone = -1;       // -1: not skinned
  int m_nBlendBone = -1;  // the second bone of the blended corners
  float m_fBlendWeight = 0;
  int m_nBlendAxis = 1;   // the blended corners lie on this side of a box:
  int m_nBlendSign = 1;   // axis 0, 1, 2 (x, y, z), at the maximum (+1) or minimum (-1)
};

class CShapeBuilder {
 public:
  explicit CShapeBuilder(int materialCount) : m_Primitives(static_cast<std::size_t>(materialCount)) {}

  // A convex polygon, corners counter-clockwise seen from outside; blended[i] makes corner
  // i share its weight with the blend bone.
  void Face(const std::vector<Vec3>& corners, int material, const ST_SKIN_BIND& bind, const std::vector<bool>& blended);
  // A box around the centre with the half sizes, turned by the angles (degrees about x, y,
  // z, applied in that order).
  void Box(const Vec3& centre, const Vec3& half, int material, const ST_SKIN_BIND& bind = {}, const Vec3& turn = {0, 0, 0});
  // A four-sided pyramid standing on the base centre.
  void Pyramid(const Vec3& base, float halfX, float halfZ, float height, int material, const ST_SKIN_BIND& bind = {});
  // A gable roof standing on the base centre, its ridge along x.
  void Prism(const Vec3& base, float halfX, float halfZ, float height, int material, const ST_SKIN_BIND& bind = {});

  // The primitives of the materials used (skinned ones carry joints and weights).
  std::vector<ST_GLTF_PRIMITIVE> Primitives() const;
  std::size_t TriangleCount() const;

 private:
  std::vector<ST_GLTF_PRIMITIVE> m_Primitives;
};

// Rotation by the angles in degrees about x, then y, then z, as a quaternion x, y, z, w.
std::array<float, 4> EulerQuaternion(const Vec3& degrees);
