// D3DX math against values worked out by hand: row vectors, left-handed projections with
// depth 0..1, and the order of composed rotations.
#include "platform/D3DX9Math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/D3D9Defs.h"
#include "platform/D3DX9MatrixStack.h"

namespace {

constexpr float kTol = 1e-5f;

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tol = kTol) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element " << i + 1 << j + 1;
}

void ExpectVecNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

constexpr float kRoot2 = 0.70710678f;

}  // namespace

TEST(D3DXMathTest, LookAtLHPutsTheEyeAtTheOriginLookingDownZ) {
  // Eye above and behind the origin at 45 degrees.
  const D3DXVECTOR3 eye(0, 10, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ExpectMatrixNear(view, D3DXMATRIX(1, 0, 0, 0,            //
                                    0, kRoot2, -kRoot2, 0,  //
                                    0, kRoot2, kRoot2, 0,   //
                                    0, 0, 14.1421356f, 1));
  ExpectVecNear(Apply(view, eye), D3DXVECTOR3(0, 0, 0));
  ExpectVecNear(Apply(view, at), D3DXVECTOR3(0, 0, 14.1421356f), 1e-4f);
  // A point to the right of the target stays on +x: left-handed.
  ExpectVecNear(Apply(view, D3DXVECTOR3(2, 0, 0)), D3DXVECTOR3(2, 0, 14.1421356f), 1e-4f);
}

TEST(D3DXMathTest, PerspectiveFovLHMapsNearToZeroAndFarToOne) {
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 2.0f, 1.0f, 101.0f);
  ExpectMatrixNear(p, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0));
  EXPECT_NEAR(Apply(p, D3DXVECTOR3(0, 0, 1)).z, 0.0f, kTol);
  EXPECT_NEAR(Apply(p, D3DXVECTOR3(0, 0, 101)).z, 1.0f, kTol);
  // The perspective division of TransformCoord: (1, 2, 4) has w = 4.
  ExpectVecNear(Apply(p, D3DXVECTOR3(1, 2, 4)), D3DXVECTOR3(0.125f, 0.5f, 0.7575f));

  // The camera's own set-up: 80 degrees, 4:3, 1..30000.
  D3DXMatrixPerspectiveFovLH(&p, 80 * 0.0174533f, 4.0f / 3.0f, 1.0f, 30000.0f);
  EXPECT_NEAR(p._22, 1.1917536f, 1e-5f);
  EXPECT_NEAR(p._11, 0.8938152f, 1e-5f);
  EXPECT_NEAR(p._33, 1.0000333f, 1e-6f);
  EXPECT_NEAR(p._43, -1.0000333f, 1e-6f);
  EXPECT_EQ(p._34, 1.0f);
  EXPECT_EQ(p._44, 0.0f);
}

TEST(D3DXMathTest, OrthographicProjections) {
  D3DXMATRIX o;
  D3DXMatrixOrthoLH(&o, 15000, 15000, 1.0f, 10000.0f);
  ExpectMatrixNear(o, D3DXMATRIX(2 / 15000.0f, 0, 0, 0, 0, 2 / 15000.0f, 0, 0, 0, 0, 1 / 9999.0f, 0, 0, 0,
                                 -1 / 9999.0f, 1),
                   1e-9f);

  // The virtual 800 x 600 screen, y down: corners map to the clip corners, z 0 to 0.5.
  D3DXMatrixOrthoOffCenterLH(&o, 0, 800, 600, 0, -1, 1);
  ExpectMatrixNear(o, D3DXMATRIX(0.0025f, 0, 0, 0, 0, -1 / 300.0f, 0, 0, 0, 0, 0.5f, 0, -1, 1, 0.5f, 1));
  ExpectVecNear(Apply(o, D3DXVECTOR3(0, 0, 0)), D3DXVECTOR3(-1, 1, 0.5f));
  ExpectVecNear(Apply(o, D3DXVECTOR3(800, 600, 0)), D3DXVECTOR3(1, -1, 0.5f));
  ExpectVecNear(Apply(o, D3DXVECTOR3(200, 450, 1)), D3DXVECTOR3(-0.5f, -0.5f, 1));
}

TEST(D3DXMathTest, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX a, b, r;
  for (int i = 0; i < 16; ++i) {
    (&a._11)[i] = static_cast<float>(i + 1);
    (&b._11)[i] = static_cast<float>(i + 17);
  }
  D3DXMatrixMultiply(&r, &a, &b);
  EXPECT_EQ(r._11, 250);
  EXPECT_EQ(r._12, 260);
  EXPECT_EQ(r._13, 270);
  EXPECT_EQ(r._14, 280);
  EXPECT_EQ(r._41, 1354);
  EXPECT_EQ(r._44, 1528);
  EXPECT_EQ(a * b, r);
  // In place on either side.
  D3DXMATRIX c = a;
  D3DXMatrixMultiply(&c, &c, &b);
  EXPECT_EQ(c, r);
  c = b;
  D3DXMatrixMultiply(&c, &a, &c);
  EXPECT_EQ(c, r);

  D3DXMATRIX t, s;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXMatrixScaling(&s, 2, 2, 2);
  ExpectVecNear(Apply(t * s, D3DXVECTOR3(1, 1, 1)), D3DXVECTOR3(4, 6, 8));  // move, then scale
  ExpectVecNear(Apply(s * t, D3DXVECTOR3(1, 1, 1)), D3DXVECTOR3(3, 4, 5));  // scale, then move
}

TEST(D3DXMathTest, RotationsAndYawPitchRollOrder) {
  const float q = D3DX_PI / 2;
  struct Case {
    float yaw, pitch, roll;
    D3DXVECTOR3 in, out;
  };
  const Case cases[] = {
      {q, 0, 0, {1, 0, 0}, {0, 0, -1}},  // yaw alone is RotationY
      {0, q, 0, {0, 1, 0}, {0, 0, 1}},   // pitch alone is RotationX
      {0, 0, q, {1, 0, 0}, {0, 1, 0}},   // roll alone is RotationZ
      {q, q, 0, {0, 1, 0}, {1, 0, 0}},   // pitch first, then yaw
      {q, q, q, {1, 0, 0}, {1, 0, 0}},   // roll, pitch, yaw: x -> y -> z -> x
      {q, q, q, {0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
    ExpectVecNear(Apply(m, c.in), c.out);
  }

  // Arbitrary angles agree with the product of the single-axis rotations.
  D3DXMATRIX m, rx, ry, rz;
  D3DXMatrixRotationYawPitchRoll(&m, 0.3f, -1.1f, 2.5f);
  D3DXMatrixRotationX(&rx, -1.1f);
  D3DXMatrixRotationY(&ry, 0.3f);
  D3DXMatrixRotationZ(&rz, 2.5f);
  ExpectMatrixNear(m, rz * rx * ry);

  // An axis rotation about y equals RotationY; the axis is normalised first.
  const D3DXVECTOR3 axis(0, 5, 0);
  D3DXMATRIX ra;
  D3DXMatrixRotationAxis(&ra, &axis, 0.7f);
  D3DXMatrixRotationY(&ry, 0.7f);
  ExpectMatrixNear(ra, ry);
}

TEST(D3DXMathTest, VectorHelpers) {
  D3DXVECTOR3 n(1, 1, 1);
  const D3DXVECTOR3 zero(0, 0, 0);
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n, zero);  // not NaN
  const D3DXVECTOR3 v(3, 4, 0);
  D3DXVec3Normalize(&n, &v);
  ExpectVecNear(n, D3DXVECTOR3(0.6f, 0.8f, 0));
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5);
  const D3DXVECTOR2 zero2(0, 0);
  D3DXVECTOR2 n2(1, 1);
  D3DXVec2Normalize(&n2, &zero2);
  EXPECT_EQ(n2, zero2);

  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &x, &y);
  EXPECT_EQ(c, D3DXVECTOR3(0, 0, 1));

  // A normal ignores the translation; a coordinate does not.
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 5, 6, 7);
  D3DXVec3TransformNormal(&c, &x, &t);
  EXPECT_EQ(c, x);
  D3DXVec3TransformCoord(&c, &x, &t);
  EXPECT_EQ(c, D3DXVECTOR3(6, 6, 7));

  // Arrays with a stride: positions inside 20-byte vertices.
  struct Vertex {
    D3DXVECTOR3 p;
    float u, v;
  };
  Vertex in[2] = {{{1, 0, 0}, 9, 9}, {{0, 1, 0}, 8, 8}};
  Vertex out[2] = {};
  D3DXVec3TransformCoordArray(&out[0].p, sizeof(Vertex), &in[0].p, sizeof(Vertex), &t, 2);
  EXPECT_EQ(out[0].p, D3DXVECTOR3(6, 6, 7));
  EXPECT_EQ(out[1].p, D3DXVECTOR3(5, 7, 7));
  EXPECT_EQ(out[1].u, 0.0f);  // untouched
}

TEST(D3DXMathTest, InverseAndDeterminant) {
  D3DXMATRIX t, r, s;
  D3DXMatrixTranslation(&t, 1, -2, 3);
  D3DXMatrixRotationYawPitchRoll(&r, 0.4f, 0.2f, -0.9f);
  D3DXMatrixScaling(&s, 2, 3, 4);
  const D3DXMATRIX m = s * r * t;
  D3DXMATRIX inv, id;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
  EXPECT_NEAR(det, 24.0f, 1e-4f);
  D3DXMatrixIdentity(&id);
  ExpectMatrixNear(m * inv, id);

  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1, 0, 1);
  D3DXMATRIX untouched = id;
  EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(untouched, id);
}

TEST(D3DXMathTest, ShadowFlattensAlongTheLight) {
  const D3DXPLANE ground(0, 2, 0, 0);  // y = 0, not normalised
  D3DXMATRIX m;
  const D3DXVECTOR4 point(0, 100, 0, 1);
  D3DXMatrixShadow(&m, &point, &ground);
  ExpectVecNear(Apply(m, D3DXVECTOR3(5, 10, 3)), D3DXVECTOR3(50.0f / 9, 0, 10.0f / 3), 1e-4f);
  const D3DXVECTOR4 direction(0, 1, 0, 0);
  D3DXMatrixShadow(&m, &direction, &ground);
  ExpectVecNear(Apply(m, D3DXVECTOR3(5, 10, 3)), D3DXVECTOR3(5, 0, 3));
}

TEST(D3DXMathTest, PlanesQuaternionsAndColours) {
  const D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0);
  D3DXPLANE p;
  D3DXPlaneFromPoints(&p, &a, &b, &c);
  EXPECT_EQ(p, D3DXPLANE(0, 1, 0, 0));
  const D3DXVECTOR3 above(2, 5, 1);
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&p, &above), 5);
  D3DXVECTOR3 hit;
  const D3DXVECTOR3 from(1, 2, 1), to(1, -2, 3);
  ASSERT_NE(D3DXPlaneIntersectLine(&hit, &p, &from, &to), nullptr);
  ExpectVecNear(hit, D3DXVECTOR3(1, 0, 2));

  // A quaternion's matrix equals the matrix form, for the same rotation.
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -1.1f, 2.5f);
  D3DXMATRIX fromQ, direct;
  D3DXMatrixRotationQuaternion(&fromQ, &q);
  D3DXMatrixRotationYawPitchRoll(&direct, 0.3f, -1.1f, 2.5f);
  ExpectMatrixNear(fromQ, direct);
  D3DXQUATERNION back;
  D3DXQuaternionRotationMatrix(&back, &direct);
  EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&back, &q)), 1.0f, 1e-5f);

  // Halfway from no rotation to 90 degrees about y is 45 degrees about y.
  D3DXQUATERNION id, quarter, half, expected;
  const D3DXVECTOR3 yAxis(0, 1, 0);
  D3DXQuaternionIdentity(&id);
  D3DXQuaternionRotationAxis(&quarter, &yAxis, D3DX_PI / 2);
  D3DXQuaternionSlerp(&half, &id, &quarter, 0.5f);
  D3DXQuaternionRotationAxis(&expected, &yAxis, D3DX_PI / 4);
  EXPECT_NEAR(half.y, expected.y, kTol);
  EXPECT_NEAR(half.w, expected.w, kTol);

  const D3DXCOLOR colour(0x80FF4000u);
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  EXPECT_FLOAT_EQ(colour.g, 64 / 255.0f);
  EXPECT_FLOAT_EQ(colour.b, 0.0f);
  EXPECT_FLOAT_EQ(colour.a, 128 / 255.0f);
  EXPECT_EQ(static_cast<D3DCOLOR>(colour), 0x80FF4000u);
  EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(1.5f, -0.2f, 0.5f, 1.0f)), 0xFFFF0080u);
}

TEST(D3DXMathTest, MatrixStackPushPopAndLocalOrder) {
  ID3DXMatrixStack* stack = nullptr;
  ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
  EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
  EXPECT_EQ(stack->Pop(), D3DERR_INVALIDCALL);  // the last matrix stays

  D3DXMATRIX parent, child;
  D3DXMatrixTranslation(&parent, 10, 0, 0);
  D3DXMatrixScaling(&child, 2, 2, 2);
  ASSERT_EQ(stack->LoadMatrix(&parent), D3D_OK);
  ASSERT_EQ(stack->Push(), D3D_OK);
  ASSERT_EQ(stack->MultMatrixLocal(&child), D3D_OK);  // child in the parent's frame
  EXPECT_EQ(*stack->GetTop(), child * parent);
  ExpectVecNear(Apply(*stack->GetTop(), D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(12, 0, 0));
  ASSERT_EQ(stack->Pop(), D3D_OK);
  EXPECT_EQ(*stack->GetTop(), parent);
  ASSERT_EQ(stack->MultMatrix(&child), D3D_OK);
  EXPECT_EQ(*stack->GetTop(), parent * child);
  EXPECT_EQ(stack->Release(), 0u);
}

TEST(D3DXMathTest, ProjectToTheViewportAndBack) {
  const D3DVIEWPORT9 viewport{100, 50, 800, 600, 0.0f, 1.0f};
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 800.0f / 600.0f, 1.0f, 101.0f);
  // The target is in the middle of the viewport; a point at the top edge of the view
  // (y = distance * tan 45) is on the viewport's top row.
  D3DXVECTOR3 screen;
  const D3DXVECTOR3 centre(0, 0, 0), top(0, 10, 0);
  D3DXVec3Project(&screen, &centre, &viewport, &projection, &view, nullptr);
  ExpectVecNear(screen, D3DXVECTOR3(500, 350, 0.909091f), 1e-4f);
  D3DXVec3Project(&screen, &top, &viewport, &projection, &view, nullptr);
  EXPECT_NEAR(screen.y, 50.0f, 1e-3f);

  const D3DXVECTOR3 pixel(321, 123, 0.5f);
  D3DXVECTOR3 world, again;
  ASSERT_NE(D3DXVec3Unproject(&world, &pixel, &viewport, &projection, &view, nullptr), nullptr);
  D3DXVec3Project(&again, &world, &viewport, &projection, &view, nullptr);
  ExpectVecNear(again, pixel, 1e-3f);
}
