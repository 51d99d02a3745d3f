// D3DX math in single precision, with D3DX's formulas (row vectors, left-handed).
#include "platform/D3DX9Math.h"

#include <cmath>
#include <cstring>

#include "platform/D3D9Defs.h"

namespace {

// With row vectors, v * Product(a, b) equals (v * a) * b, so a takes effect first. The result is
// built in a local and returned by value, so callers may assign it over either operand.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

D3DXMATRIX Identity() {
  D3DXMATRIX r;
  D3DXMatrixIdentity(&r);
  return r;
}

// A basis with the given axes as columns and the eye's coordinates in the last row.
D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& xa, const D3DXVECTOR3& ya, const D3DXVECTOR3& za,
                        const D3DXVECTOR3& eye) {
  // The negated dot products in the last row move the eye to the origin after the rotation. With
  // the unit axes and an eye at (0, 0, -5) the last row is (0, 0, 5, 1), and the eye maps to (0,
  // 0, 0).
  return D3DXMATRIX(xa.x, ya.x, za.x, 0.0f,  //
                    xa.y, ya.y, za.y, 0.0f,  //
                    xa.z, ya.z, za.z, 0.0f,  //
                    -D3DXVec3Dot(&xa, &eye), -D3DXVec3Dot(&ya, &eye), -D3DXVec3Dot(&za, &eye), 1.0f);
}

}  // namespace

// ---- Types

D3DXMATRIX::D3DXMATRIX(const float* p) { std::memcpy(m, p, sizeof m); }

// Arguments run row by row, so f41, f42 and f43 are the translation under the row-vector
// convention.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
  _11 = f11; _12 = f12; _13 = f13; _14 = f14;
  _21 = f21; _22 = f22; _23 = f23; _24 = f24;
  _31 = f31; _32 = f32; _33 = f33; _34 = f34;
  _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b) { return *this = Product(*this, b); }

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] += b.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] -= b.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (auto& row : m)
    for (float& v : row) v *= f;
  return *this;
}

// Exact comparison without a tolerance: 0.0 equals -0.0, and a matrix holding a NaN is not even
// equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != b.m[i][j]) return false;
  return true;
}

// Passes this as both output and first factor, which works because the multiply copies its inputs
// before writing. The rotation already held here happens first, then q's.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}

// Unpacks 0xAARRGGBB into floats from 0 to 1: 0x80FF0000 gives r = 1, g = b = 0 and a = 128 / 255,
// about 0.502.
D3DXCOLOR::D3DXCOLOR(D3DCOLOR argb)
    : r(static_cast<float>((argb >> 16) & 0xFF) / 255.0f),
      g(static_cast<float>((argb >> 8) & 0xFF) / 255.0f),
      b(static_cast<float>(argb & 0xFF) / 255.0f),
      a(static_cast<float>((argb >> 24) & 0xFF) / 255.0f) {}

D3DXCOLOR::operator D3DCOLOR() const {
  // Clamps before converting, because casting a float outside DWORD's range is undefined. In
  // between, adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, or 0x80.
  auto byte = [](float v) -> DWORD {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 0xFF;
    return static_cast<DWORD>(v * 255.0f + 0.5f);
  };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// ---- 2D vectors

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }
float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// The z component of the 3D cross product: (1, 0) and (0, 1) give 1, swapping them gives -1, and
// parallel vectors give 0. With y pointing up, positive means b lies counter-clockwise from a.
float D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }

// A zero vector yields zero instead of a division by zero. The new vector is complete before it is
// stored, so out may be v.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  const float length = D3DXVec2Length(v);
  *out = length == 0.0f ? D3DXVECTOR2(0.0f, 0.0f) : D3DXVECTOR2(v->x / length, v->y / length);
  return out;
}

// s is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range extrapolate
// along the same line.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s) {
  *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
  return out;
}

// ---- 3D vectors

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }
float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The operand order sets the sign: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapping the two
// negates it. Parallel or zero inputs give a zero vector, which the normalizing callers then keep
// as zero.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a + *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a - *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = *v * s;
  return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
  return out;
}

// Works per component, so the result can be a corner that is neither input: (1, 5, 2) and (3, 4,
// 9) give (1, 4, 2). When either value is NaN the comparison fails and b's component is taken.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
  return out;
}

// Callers here normalize in place, so the length must be taken and the new vector built before out
// is written. A zero input stays zero, which is how degenerate axes pass through the matrix and
// plane builders below.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  *out = length == 0.0f ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  return out;
}

// Extends v with w = 1 so that the matrix's translation row applies. The resulting w is returned
// as it is, without the divide that D3DXVec3TransformCoord does.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 in(*v, 1.0f);
  return D3DXVec4Transform(out, &in, m);
}

// Treats v as a point with w = 1 and divides by the transformed w, as a projection needs. For an
// affine matrix w is 1 and the divide changes nothing; the caller must keep points with w = 0 out,
// since nothing tests for them.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
  *out = D3DXVECTOR3((x * m->_11 + y * m->_21 + z * m->_31 + m->_41) / w,
                     (x * m->_12 + y * m->_22 + z * m->_32 + m->_42) / w,
                     (x * m->_13 + y * m->_23 + z * m->_33 + m->_43) / w);
  return out;
}

// Treats v as a direction: the fourth row is left out, so translation has no effect, and the
// result is not renormalized. For surface normals under non-uniform scaling the caller has to pass
// the inverse transpose.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                     x * m->_13 + y * m->_23 + z * m->_33);
  return out;
}

namespace {

// Strides are in bytes, so the vectors may sit inside larger vertices: with a stride of 32,
// element 2 starts at byte 64. Only the twelve bytes of each vector are written, and a count of 0
// touches nothing. An element is read whole before its result is stored, so transforming in place
// with equal strides works.
template <class F>
D3DXVECTOR3* TransformArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride, UINT count,
                            F transform) {
  auto* dst = reinterpret_cast<unsigned char*>(out);
  const auto* src = reinterpret_cast<const unsigned char*>(v);
  for (UINT i = 0; i < count; ++i) {
    D3DXVECTOR3 in;
    // The index is widened before multiplying so that the offset is computed in size_t and not in
    // 32-bit UINT. The memcpy avoids any alignment demand on the vertex data.
    std::memcpy(&in, src + std::size_t{i} * vStride, sizeof in);
    D3DXVECTOR3 result;
    transform(&result, &in);
    std::memcpy(dst + std::size_t{i} * outStride, &result, sizeof result);
  }
  return out;
}

}  // namespace

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                         const D3DXMATRIX* m, UINT count) {
  return TransformArray(out, outStride, v, vStride, count,
                        [m](D3DXVECTOR3* o, const D3DXVECTOR3* i) { D3DXVec3TransformCoord(o, i, m); });
}

D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                          const D3DXMATRIX* m, UINT count) {
  return TransformArray(out, outStride, v, vStride, count,
                        [m](D3DXVECTOR3* o, const D3DXVECTOR3* i) { D3DXVec3TransformNormal(o, i, m); });
}

namespace {

// world * view * projection, a null matrix counting as the identity.
D3DXMATRIX Combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  // Starting from the identity lets a null matrix simply drop out. World has to be multiplied in
  // first because row vectors meet the leftmost matrix first.
  D3DXMATRIX m = Identity();
  if (world != nullptr) m = *world;
  if (view != nullptr) m = m * *view;
  if (projection != nullptr) m = m * *projection;
  return m;
}

}  // namespace

// After the divide, x and y from -1 to 1 are spread over the viewport, with y flipped because
// screen rows grow downwards. For an 800 by 600 viewport at (0, 0), the centre (0, 0) lands on
// (400, 300) and y = 1 lands on row 0. z from 0 to 1 becomes MinZ to MaxZ.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  const D3DXMATRIX m = Combined(projection, view, world);
  D3DXVECTOR3 c;
  D3DXVec3TransformCoord(&c, v, &m);
  *out = D3DXVECTOR3(static_cast<float>(viewport->X) + (1.0f + c.x) * static_cast<float>(viewport->Width) / 2.0f,
                     static_cast<float>(viewport->Y) + (1.0f - c.y) * static_cast<float>(viewport->Height) / 2.0f,
                     viewport->MinZ + c.z * (viewport->MaxZ - viewport->MinZ));
  return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX inverse;
  const D3DXMATRIX m = Combined(projection, view, world);
  // Without an inverse the call returns null and leaves out as it was, so callers must test the
  // result.
  if (D3DXMatrixInverse(&inverse, nullptr, &m) == nullptr) return nullptr;
  const float depth = viewport->MaxZ - viewport->MinZ;
  // Undoes the viewport mapping of D3DXVec3Project: x = 400 in a viewport 800 wide at X = 0 gives
  // 2 * 400 / 800 - 1 = 0. When MinZ equals MaxZ the depth carries no information, and 0 is used
  // instead of dividing by zero.
  const D3DXVECTOR3 c(2.0f * (v->x - static_cast<float>(viewport->X)) / static_cast<float>(viewport->Width) - 1.0f,
                      1.0f - 2.0f * (v->y - static_cast<float>(viewport->Y)) / static_cast<float>(viewport->Height),
                      depth == 0.0f ? 0.0f : (v->z - viewport->MinZ) / depth);
  // The perspective divide is undone here too. The inverse turns (c, 1) into the original point
  // scaled by 1 / w, with 1 / w in the fourth component, so dividing by that component restores
  // the point.
  return D3DXVec3TransformCoord(out, &c, &inverse);
}

// ---- 4D vectors

float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4Dot(v, v)); }

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  const float length = D3DXVec4Length(v);
  *out = length == 0.0f ? D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f) : *v / length;
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  // Copies the input first, and r collects the results, so out may be the same vector as v.
  const float in[4] = {v->x, v->y, v->z, v->w};
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
  *out = D3DXVECTOR4(r);
  return out;
}

// ---- Matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The test is exact, so a matrix that is only an identity up to rounding, such as a rotation by a
// full turn, generally does not count.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) { return *m == Identity(); }

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  *out = Product(*a, *b);
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Built in a local because out may be m: writing straight into it would overwrite elements still
  // to be read from the other side of the diagonal.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {

// The sixteen cofactors of m, laid out as the adjugate (transposed cofactor matrix), and
// the determinant expanded along the first row.
float Adjugate(const D3DXMATRIX& m, D3DXMATRIX* adj) {
  // Views the matrix as sixteen consecutive floats, element (row, column) at a[4 * row + column].
  // inv uses the same indexing but holds the cofactor of the mirrored element: inv[4] belongs to
  // a[1], so it uses rows 1 to 3 and columns 0, 2 and 3. Signs alternate with row + column, and
  // any edit has to keep both patterns.
  const float* a = &m._11;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // adj may be null when only the determinant is wanted; the cofactors are computed either way.
  if (adj != nullptr) *adj = D3DXMATRIX(inv);
  // The first row of m is paired with the first column of the adjugate. For a diagonal of 2, 3, 4,
  // 1 only the first term remains: inv[0] = 3 * 4 * 1 = 12, and the result is 2 * 12 = 24.
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Adjugate(*m, nullptr); }

// Divides the adjugate by the determinant. The adjugate is complete before out is written, so out
// may be m.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  D3DXMATRIX adj;
  const float det = Adjugate(*m, &adj);
  // Stored before the singularity test, so the caller gets the determinant even when the inverse
  // fails.
  if (determinant != nullptr) *determinant = det;
  // On failure out is left unchanged. Only an exact zero, an infinity or a NaN is refused; a
  // nearly singular matrix still gets an inverse, with very large elements.
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  *out = adj * (1.0f / det);
  return out;
}

// Replaces the whole matrix and does not add to what out held. The offsets go in the fourth row,
// where a row vector with w = 1 picks them up and a direction with w = 0 does not.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

// Angles are in radians. A positive angle turns +y towards +z: the second row is the image of +y,
// and at a quarter turn it is (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in the first row here and
// not in the third.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +x towards +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The axis may have any length except zero, as it is normalized first. With (0, 0, 5), n is (0, 0,
// 1) and the matrix reduces to D3DXMatrixRotationZ. A zero axis leaves just cos(angle) on the
// upper diagonal, which is not a rotation in general.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,  //
                    t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,  //
                    t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,  //
                    0, 0, 0, 1);
  return out;
}

// Roll is about z, pitch about x and yaw about y. The third row is the image of +z: a positive
// pitch tips it towards -y, and a yaw of a quarter turn alone sends it to +x.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  // RotationZ(roll) * RotationX(pitch) * RotationY(yaw), multiplied out.
  *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,  //
                    cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                    cp * sy, -sp, cp * cy, 0,                                    //
                    0, 0, 0, 1);
  return out;
}

// q must have unit length, as it is not normalized here. For (0, 0, 0.7071, 0.7071) the first row
// becomes (0, 1, 0), a quarter turn from +x to +y. Each term multiplies two components, so q and
// -q give the same matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                    0, 0, 0, 1);
  return out;
}

// Builds the view axes from za, which points from the eye to the target. up needs neither unit
// length nor a right angle to the view, but it must not be parallel to it, and eye and at must
// differ; otherwise an axis becomes zero and the matrix has no inverse.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 za = *at - *eye, xa, ya;
  D3DXVec3Normalize(&za, &za);
  // The order of the factors decides the handedness: up (0, 1, 0) cross forward (0, 0, 1) gives
  // right as (1, 0, 0).
  D3DXVec3Cross(&xa, up, &za);
  D3DXVec3Normalize(&xa, &xa);
  // No normalizing is needed, since za and xa are already perpendicular unit vectors.
  D3DXVec3Cross(&ya, &za, &xa);
  *out = ViewFromAxes(xa, ya, za, *eye);
  return out;
}

// Differs from the left-handed form only in za, which points from the target back to the eye. What
// lies ahead therefore gets a negative view z: from an eye at (0, 0, 5) looking at the origin, the
// origin maps to z = -5.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 za = *eye - *at, xa, ya;
  D3DXVec3Normalize(&za, &za);
  D3DXVec3Cross(&xa, up, &za);
  D3DXVec3Normalize(&xa, &xa);
  D3DXVec3Cross(&ya, &za, &xa);
  *out = ViewFromAxes(xa, ya, za, *eye);
  return out;
}

// fovY is the full vertical angle in radians and aspect is width over height. w receives the view
// z, so after the divide zn maps to depth 0 and zf to 1. With zn = 1 and zf = 101, q is 1.01: z =
// 1 gives 0, and z = 101 gives (102.01 - 1.01) / 101 = 1. zn and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  const float q = zf / (zf - zn);
  *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}

// width and height are measured on the near plane: at z = zn, x = width / 2 comes out as 1 after
// the divide.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zn, float zf) {
  const float q = zf / (zf - zn);
  *out = D3DXMATRIX(2 * zn / width, 0, 0, 0, 0, 2 * zn / height, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}

// w stays 1, so depth is linear: (z - zn) / (zf - zn). The sign is folded into zn / (zn - zf).
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf) {
  *out = D3DXMATRIX(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return out;
}

// Maps left to -1, right to 1, bottom to -1 and top to 1. Bottom may exceed top: with left 0,
// right 800, bottom 600 and top 0, the point (0, 0) goes to (-1, 1), which suits pixel coordinates
// with y down.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top, float zn,
                                       float zf) {
  *out = D3DXMATRIX(2 / (right - left), 0, 0, 0,  //
                    0, 2 / (top - bottom), 0, 0,  //
                    0, 0, 1 / (zf - zn), 0,       //
                    (left + right) / (left - right), (top + bottom) / (bottom - top), zn / (zn - zf), 1);
  return out;
}

// light.w = 1 means a point light and 0 a direction. For a point light the result must still be
// divided by w: with the plane (0, 1, 0, 0) and a light at (0, 10, 0, 1), d is 10 and the point
// (1, 5, 0) becomes (10, 0, 0, 5), that is (2, 0, 0).
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, plane);
  const float d = D3DXPlaneDot(&p, light);
  const float pl[4] = {p.a, p.b, p.c, p.d};
  const float l[4] = {light->x, light->y, light->z, light->w};
  // v * M = d * v - (v . plane) * light: a point on the plane stays, others slide along
  // the ray from the light until they reach it.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = (i == j ? d : 0.0f) - pl[i] * l[j];
  return out;
}

// Computes v - 2 * (v . plane) * normal, which is right only for a unit normal, hence the
// normalizing. The plane (0, 1, 0, -1), y = 1, sends y = 0 to y = 2. A reflection reverses
// handedness, so triangle winding flips.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, plane);
  *out = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,  //
                    -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,  //
                    -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,  //
                    -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
  return out;
}

// ---- Quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0, 0, 0, 1);
  return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionDot(q, q)); }

// A zero quaternion stays zero and does not become the identity, although
// D3DXMatrixRotationQuaternion turns both into the identity matrix.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = D3DXQuaternionLength(q);
  *out = length == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : *q * (1.0f / length);
  return out;
}

// This is the inverse rotation only when q has unit length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
  return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  // The Hamilton product b a: with row vectors, a's rotation happens first.
  const D3DXQUATERNION p = *b, q = *a;
  *out = D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,  //
                        p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,  //
                        p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,  //
                        p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
  return out;
}

// The half angle is what quaternions store: a quarter turn about z gives (0, 0, 0.7071, 0.7071).
// The axis is normalized first and must not be zero.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  const float s = std::sin(angle / 2.0f);
  *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  const D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
  D3DXQUATERNION qy, qp, qr;
  D3DXQuaternionRotationAxis(&qy, &ay, yaw);
  D3DXQuaternionRotationAxis(&qp, &ax, pitch);
  D3DXQuaternionRotationAxis(&qr, &az, roll);
  *out = qr * qp * qy;  // roll, then pitch, then yaw, as the matrix form
  return out;
}

// Expects a pure rotation in the upper 3x3 part; scaling has to be removed beforehand, and
// translation is ignored. The branches choose a component that is safely away from zero to divide
// by, and derive the others from sums or differences of mirrored elements.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  // For a rotation the trace is 4 * w * w - 1, so a positive trace means |w| > 0.5 and s > 2. A
  // half turn about x has the diagonal (1, -1, -1) and trace -1; it takes the next branch, where s
  // = 4 and x = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4 w
    q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
  } else if (m->_11 > m->_22 && m->_11 > m->_33) {
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;  // 4 x
    q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
  } else if (m->_22 > m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;  // 4 y
    q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;  // 4 z
    q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
  }
  *out = q;
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  float cosine = D3DXQuaternionDot(a, b);
  float sign = 1.0f;
  // q and -q are the same rotation, so a negative dot product means the shorter arc leads to -b.
  // The sign is remembered and applied to b's weight at the end; at t = 1 the result may therefore
  // be -b.
  if (cosine < 0.0f) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float wa = 1.0f - t, wb = t;
  // Close to parallel, at a cosine of 0.999 or more (about 2.6 degrees), sin(theta) is too small
  // to divide by and the linear weights stay. This also keeps acos away from a cosine that
  // rounding pushed above 1. With theta at 60 degrees and t = 0.5, both weights are 0.5 / 0.866 =
  // 0.577.
  if (1.0f - cosine > 0.001f) {
    const float theta = std::acos(cosine);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  wb *= sign;
  *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
  return out;
}

// ---- Planes

float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
// Zero on the plane and positive on the side the normal points to. It is a true distance only for
// a normalized plane.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
// For directions: d is left out because a direction has no position.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }

// d is scaled together with the normal so that the plane keeps its position: (0, 2, 0, -4) becomes
// (0, 1, 0, -2), still y = 2. The length comes from the normal alone; a zero normal gives an
// all-zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (length == 0.0f) {
    *out = D3DXPLANE(0, 0, 0, 0);
  } else {
    const float inv = 1.0f / length;
    *out = D3DXPLANE(p->a * inv, p->b * inv, p->c * inv, p->d * inv);
  }
  return out;
}

// The normal is used at the length given, so the plane is normalized only if the normal is.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
  return out;
}

// The normal is (p2 - p1) cross (p3 - p1), so swapping two points flips the plane. In left-handed
// space it points to the side from which the points appear clockwise. Points on one line give an
// all-zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3) {
  const D3DXVECTOR3 e1 = *p2 - *p1, e2 = *p3 - *p1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(out, p1, &n);
}

// Intersects the infinite line through a and b, not just the segment, so the hit may lie beyond
// either point. For y = 2, a = (0, 0, 0) and b = (0, 8, 0), t is 2 / 8 = 0.25 and the hit is (0,
// 2, 0). The plane need not be normalized, since its scale cancels in t.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* a,
                                    const D3DXVECTOR3* b) {
  const D3DXVECTOR3 direction = *b - *a;
  const float along = D3DXPlaneDotNormal(p, &direction);
  // A parallel line returns null with out unchanged, even when it lies within the plane.
  if (along == 0.0f) return nullptr;
  const float t = -D3DXPlaneDotCoord(p, a) / along;
  *out = *a + direction * t;
  return out;
}

// Multiplies the plane as a row vector, so m must be the inverse transpose of the matrix that
// moves the points. For a pure rotation the two are the same.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
  const D3DXVECTOR4 in(p->a, p->b, p->c, p->d);
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &in, m);
  *out = D3DXPLANE(r.x, r.y, r.z, r.w);
  return out;
}

// ---- Colours

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s) {
  *out = *a + (*b - *a) * s;
  return out;
}

// Alpha is multiplied like the colour channels, and nothing is clamped here; clamping happens on
// conversion to D3DCOLOR.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
  *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
  return out;
}
