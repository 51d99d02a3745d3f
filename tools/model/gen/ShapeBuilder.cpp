/*
 * Turns boxes, pyramids and prisms into lists of convex faces, and the faces into vertices and
 * triangle indices, gathered per material. The solids compute their corners and leave the rest to
 * Face, which appends to the primitive of the given material. The order of the corners matters
 * throughout, since it decides both the normal and the front of a face. EulerQuaternion gives for
 * animated bones the same rotation that Turn applies to the corners of a box.
 */
#include "tools/model/gen/ShapeBuilder.h"

#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Normalised(const Vec3& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A face with no area has a zero cross product; the upward normal stands in for it and avoids a
  // division by zero.
  return length > 0 ? Vec3{v[0] / length, v[1] / length, v[2] / length} : Vec3{0, 1, 0};
}

// Turns v by the angles in degrees about x, then y, then z.
Vec3 Turn(const Vec3& v, const Vec3& degrees) {
  Vec3 r = v;
  const float a = degrees[0] * kDegrees, b = degrees[1] * kDegrees, c = degrees[2] * kDegrees;
  // The right-hand side is complete before it is assigned, so each step reads the result of the
  // turn before. {0, 0, 1} turned 90 degrees about x becomes {0, -1, 0}.
  r = {r[0], r[1] * std::cos(a) - r[2] * std::sin(a), r[1] * std::sin(a) + r[2] * std::cos(a)};
  r = {r[0] * std::cos(b) + r[2] * std::sin(b), r[1], -r[0] * std::sin(b) + r[2] * std::cos(b)};
  r = {r[0] * std::cos(c) - r[1] * std::sin(c), r[0] * std::sin(c) + r[1] * std::cos(c), r[2]};
  return r;
}

}  // namespace

// Multiplies three single-axis quaternions, each built from the sine and cosine of half its angle:
// {0, 90, 0} gives about {0, 0.707, 0, 0.707}.
std::array<float, 4> EulerQuaternion(const Vec3& degrees) {
  auto axis = [](int index, float angle) {
    std::array<float, 4> q{0, 0, 0, std::cos(angle / 2)};
    q[static_cast<std::size_t>(index)] = std::sin(angle / 2);
    return q;
  };
  // The product a * b turns by b first and then by a, which is why x stands innermost below.
  auto multiply = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return std::array<float, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
  };
  // x first, then y, then z: q = qz * qy * qx.
  return multiply(axis(2, degrees[2] * kDegrees), multiply(axis(1, degrees[1] * kDegrees), axis(0, degrees[0] * kDegrees)));
}

// Needs at least three corners and a material below the count given to the constructor. Vertices
// are not shared between faces, so each face keeps its own normal and the shading stays flat.
void CShapeBuilder::Face(const std::vector<Vec3>& corners, int material, const ST_SKIN_BIND& bind,
                         const std::vector<bool>& blended) {
  ST_GLTF_PRIMITIVE& p = m_Primitives[static_cast<std::size_t>(material)];
  p.m_nMaterial = material;
  const auto first = static_cast<std::uint32_t>(p.m_Positions.size() / 3);
  // Taken from the first three corners, so these must not lie on one line; counter-clockwise order
  // makes it point outwards.
  const Vec3 normal = Normalised(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])));
  static const float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    p.m_Positions.insert(p.m_Positions.end(), corners[i].begin(), corners[i].end());
    p.m_Normals.insert(p.m_Normals.end(), normal.begin(), normal.end());
    p.m_Uv.insert(p.m_Uv.end(), {kUv[i % 4][0], kUv[i % 4][1]});
    // Unskinned faces leave the joint and weight lists alone. These lists run parallel to the
    // positions, so the faces of one material should be all skinned or all unskinned.
    if (bind.m_nBone < 0) continue;
    // Pyramids and prisms pass an empty list, which the size check reads as no blending at all.
    const bool blend = bind.m_nBlendBone >= 0 && i < blended.size() && blended[i];
    p.m_Joints.insert(p.m_Joints.end(), {static_cast<std::uint16_t>(bind.m_nBone),
                                         static_cast<std::uint16_t>(blend ? bind.m_nBlendBone : 0), 0, 0});
    p.m_Weights.insert(p.m_Weights.end(), {blend ? 1 - bind.m_fBlendWeight : 1.0f, blend ? bind.m_fBlendWeight : 0.0f, 0, 0});
  }
  // A fan from the first corner: a quad gives (0, 1, 2) and (0, 2, 3), and n corners give n - 2
  // triangles.
  for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) {
    p.m_Indices.insert(p.m_Indices.end(), {first, first + i, first + i + 1});
  }
}

void CShapeBuilder::Box(const Vec3& centre, const Vec3& half, int material, const ST_SKIN_BIND& bind, const Vec3& turn) {
  // Corner c has x at +half when bit 0 is set, y when bit 1, z when bit 2.
  auto corner = [&](int c) {
    const Vec3 local{(c & 1) ? half[0] : -half[0], (c & 2) ? half[1] : -half[1], (c & 4) ? half[2] : -half[2]};
    const Vec3 turned = Turn(local, turn);
    return Vec3{centre[0] + turned[0], centre[1] + turned[1], centre[2] + turned[2]};
  };
  auto blended = [&](int c) {
    // Axis 1 with sign +1 tests bit 1 and picks corners 2, 3, 6 and 7, the top of the box before
    // it is turned. Without a blend bone Face ignores the answer.
    const int bit = 1 << bind.m_nBlendAxis;
    return ((c & bit) != 0) == (bind.m_nBlendSign > 0);
  };
  // The six faces, corners counter-clockwise seen from outside.
  static const int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& face : kFaces) {
    std::vector<Vec3> corners;
    std::vector<bool> blend;
    for (int c : face) {
      corners.push_back(corner(c));
      blend.push_back(blended(c));
    }
    Face(corners, material, bind, blend);
  }
}

void CShapeBuilder::Pyramid(const Vec3& base, float halfX, float halfZ, float height, int material,
                            const ST_SKIN_BIND& bind) {
  const Vec3 apex{base[0], base[1] + height, base[2]};
  const Vec3 c[4] = {{base[0] - halfX, base[1], base[2] - halfZ},
                     {base[0] + halfX, base[1], base[2] - halfZ},
                     {base[0] + halfX, base[1], base[2] + halfZ},
                     {base[0] - halfX, base[1], base[2] + halfZ}};
  Face({c[0], c[1], c[2], c[3]}, material, bind, {});
  // The sides take the base corners in reverse, as the base is wound to face down and the sides
  // must face out; the modulo closes the last side from corner 3 to corner 0.
  for (int i = 0; i < 4; ++i) Face({c[(i + 1) % 4], c[i], apex}, material, bind, {});
}

void CShapeBuilder::Prism(const Vec3& base, float halfX, float halfZ, float height, int material,
                          const ST_SKIN_BIND& bind) {
  const float y = base[1], top = base[1] + height;
  const Vec3 a{base[0] - halfX, y, base[2] + halfZ}, b{base[0] + halfX, y, base[2] + halfZ};
  const Vec3 c{base[0] + halfX, y, base[2] - halfZ}, d{base[0] - halfX, y, base[2] - halfZ};
  const Vec3 r0{base[0] - halfX, top, base[2]}, r1{base[0] + halfX, top, base[2]};
  Face({a, b, r1, r0}, material, bind, {});  // front slope (+z)
  Face({c, d, r0, r1}, material, bind, {});  // back slope
  Face({b, c, r1}, material, bind, {});      // gable ends
  Face({d, a, r0}, material, bind, {});
  Face({d, c, b, a}, material, bind, {});    // underside
}

// Dropping the empty primitives shifts the positions in the list, but Face has stored the material
// number in each one, so the assignment still holds.
std::vector<ST_GLTF_PRIMITIVE> CShapeBuilder::Primitives() const {
  std::vector<ST_GLTF_PRIMITIVE> used;
  for (const ST_GLTF_PRIMITIVE& p : m_Primitives) {
    if (!p.m_Indices.empty()) used.push_back(p);
  }
  return used;
}

std::size_t CShapeBuilder::TriangleCount() const {
  std::size_t count = 0;
  for (const ST_GLTF_PRIMITIVE& p : m_Primitives) count += p.m_Indices.size() / 3;
  return count;
}
