// Picking the ground along a ray against a double-precision reference, the shadow pass's
// light offset and texture matrix, the mask matrix, the cloud scroll, the order of the
// visible cells' faces and the plain grass faces moved to the front of their group.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "terrain/ContinentGeometry.h"

namespace {

// Tests the terrain's geometry helpers as pure functions, on small meshes and cell grids built in
// memory. Picking is checked twice: on seeded random rays against PickReference, which repeats the
// search in double precision and flags the rays too close to call, and on hand-made cases with
// known hits. The remaining tests compare matrices, scroll values and face orders with figures
// worked out by hand. Outputs are often preset to odd values, so that a result left unwritten, or
// written where it should not be, shows up.
struct PickMesh {
  std::vector<ST_TERRAIN_VERTEX> vertices;
  std::vector<ST_INDEX> faces;
};

// PickReference reads positions alone, so every vertex takes the same upward normal and zeros for
// the rest.
ST_TERRAIN_VERTEX PickVertex(float x, float y, float z) { return ST_TERRAIN_VERTEX{{x, y, z}, {0, 1, 0}, 0, 0}; }

// A side x side grid of `step`-unit cells with seeded heights, faces wound to face up.
PickMesh PickGrid(int side, float step, unsigned seed) {
  PickMesh mesh;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> height(-20.0f, 40.0f);
  for (int i = 0; i <= side; ++i)
    for (int j = 0; j <= side; ++j) mesh.vertices.push_back(PickVertex(i * step, height(random), j * step));
  // Vertices are stored column by column with side + 1 to a column, so (i, j) is at i x (side + 1)
  // + j. The 16-bit index limits side to 255.
  const auto at = [side](int i, int j) { return static_cast<std::uint16_t>(i * (side + 1) + j); };
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      // The first edge runs along +z and the second along +x, and their cross product points to
      // +y. Swapping two corners would turn the face away from rays coming from above.
      mesh.faces.push_back(ST_INDEX{{at(i, j), at(i, j + 1), at(i + 1, j)}});
      mesh.faces.push_back(ST_INDEX{{at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)}});
    }
  return mesh;
}

using Vec = std::array<double, 3>;
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The reference pick in double precision. `ambiguous` is set when a face's test lies so
// close to an edge, to the one-sided limit or to the origin that float rounding may decide
// differently, or when two hits are about as near to the eye.
struct ReferencePick {
  // When ambiguous is set, the caller must skip the ray, whatever hit, x and z say.
  bool hit = false;
  double x = 0, z = 0;
  bool ambiguous = false;
};
ReferencePick PickReference(const PickMesh& mesh, const Vec& eye, const Vec& origin, const Vec& dir) {
  // Tolerance in barycentric units, as a fraction of the triangle, not in world units.
  constexpr double kEdge = 1e-4;
  ReferencePick best;
  double bestDistance = 0, secondDistance = -1;
  for (const ST_INDEX& face : mesh.faces) {
    Vec c[3];
    for (int k = 0; k < 3; ++k) {
      const float* p = mesh.vertices[face.m_nIndex[k]].m_vPos;
      c[k] = {p[0], p[1], p[2]};
    }
    const Vec e1 = Sub(c[1], c[0]), e2 = Sub(c[2], c[0]);
    const Vec p = Cross(dir, e2);
    // This is the Möller-Trumbore test. The determinant is positive when the ray runs against the
    // face's upward side, near zero when parallel and negative from behind. The direction is not
    // normalised, so `along` counts multiples of its length.
    const double det = Dot(e1, p);
    const Vec t = Sub(origin, c[0]);
    const Vec q = Cross(t, e1);
    const double u = Dot(t, p) / det, w = Dot(dir, q) / det, along = Dot(e2, q) / det;
    const bool inside = u >= 0 && w >= 0 && u + w <= 1;
    const bool nearEdge = std::fabs(u) < kEdge || std::fabs(w) < kEdge || std::fabs(u + w - 1) < kEdge;
    // The edge check does not ask whether the point is inside, so a ray passing near the extension
    // of an edge outside the triangle is also given up. This drops more rays than needed but never
    // keeps a doubtful one for that reason.
    if (std::fabs(det - 0.0001) < 1e-3 || (inside && std::fabs(along) < 1e-3) || (nearEdge && det > 0)) {
      best.ambiguous = true;
    }
    // Must come after the ambiguity check, since a face rejected here by a hair may be accepted in
    // float. It drops back faces, parallel faces, misses and hits behind the origin.
    if (det < 0.0001 || !inside || along < 0) continue;
    const Vec point = {c[0][0] + e1[0] * u + e2[0] * w, c[0][1] + e1[1] * u + e2[1] * w,
                       c[0][2] + e1[2] * u + e2[2] * w};
    // Nearness is measured from the eye, not along the ray, so with a separate eye the first face
    // crossed need not win.
    const Vec d = Sub(point, eye);
    const double distance = Dot(d, d);
    if (!best.hit || distance < bestDistance) {
      // The former best becomes the runner-up, and -1 means there is none. With squared distances
      // 9, 4, 6 the best goes 9, 4, 4 and the second -1, 9, 6.
      secondDistance = best.hit ? bestDistance : -1;
      best.hit = true;
      bestDistance = distance;
      best.x = point[0];
      best.z = point[2];
    } else if (secondDistance < 0 || distance < secondDistance) {
      secondDistance = distance;
    }
  }
  // The margin grows with distance: with a best of 100, a second hit below 101.01 makes the choice
  // ambiguous.
  if (secondDistance >= 0 && secondDistance - bestDistance < 1e-2 * (1 + bestDistance)) best.ambiguous = true;
  return best;
}

TEST(ContinentGeometryTest, PickRayMatchesADoublePrecisionReferenceOnSeededRays) {
  const PickMesh mesh = PickGrid(12, 25.0f, 7);
  std::mt19937 random(11);
  // The mesh covers 0 to 300 in x and z, so origins from -50 to 350 also give rays that start
  // outside it.
  std::uniform_real_distribution<float> across(-50.0f, 350.0f), up(-40.0f, 200.0f), direction(-1.0f, 1.0f);
  int compared = 0, hits = 0, behind = 0;
  for (int ray = 0; ray < 600; ++ray) {
    const D3DXVECTOR3 origin(across(random), up(random), across(random));
    // The shift of -0.3 tilts the rays downwards on average, which gives enough hits while some
    // still point up.
    D3DXVECTOR3 dir(direction(random), direction(random) - 0.3f, direction(random));
    // Every third ray has its eye 5 units above the origin, so that mixing up the two points would
    // change some choices.
    const D3DXVECTOR3 eye = ray % 3 == 0 ? origin + D3DXVECTOR3(0, 5, 0) : origin;
    const Vec o{origin.x, origin.y, origin.z}, d{dir.x, dir.y, dir.z}, e{eye.x, eye.y, eye.z};
    const ReferencePick expected = PickReference(mesh, e, o, d);
    if (expected.ambiguous) continue;
    ++compared;
    float x = -1, z = -1;
    const bool hit = CContinentGeometry::PickRay(mesh.vertices, mesh.faces, eye, origin, dir, &x, &z);
    // The same ray reversed. A hit found only this way means the ground lies behind the origin,
    // where PickRay must not report it.
    const ReferencePick line = PickReference(mesh, e, o, {-d[0], -d[1], -d[2]});
    if (!expected.hit && line.hit) ++behind;
    ASSERT_EQ(hit, expected.hit) << "ray " << ray;
    if (!hit) {
      EXPECT_EQ(x, -1.0f) << "untouched without a hit";
      continue;
    }
    ++hits;
    EXPECT_NEAR(x, expected.x, 1e-2) << "ray " << ray;
    EXPECT_NEAR(z, expected.z, 1e-2) << "ray " << ray;
  }
  // These floors keep the test from passing emptily if nearly all rays were skipped as ambiguous
  // or missed.
  EXPECT_GT(compared, 400);
  EXPECT_GT(hits, 100);
  EXPECT_GT(behind, 0) << "some rays must point away from ground behind them";
}

TEST(ContinentGeometryTest, PickRayCases) {
  // Two upward-facing triangles over x, z in [0, 10]: one at y = 0, one at y = 10 over the
  // same ground (an overhang).
  PickMesh mesh;
  mesh.vertices = {PickVertex(0, 0, 0),   PickVertex(0, 0, 10),   PickVertex(10, 0, 0),
                   PickVertex(0, 10, 0), PickVertex(0, 10, 10), PickVertex(10, 10, 0)};
  const std::vector<ST_INDEX> lower = {ST_INDEX{{0, 1, 2}}};
  const std::vector<ST_INDEX> both = {ST_INDEX{{0, 1, 2}}, ST_INDEX{{3, 4, 5}}};
  // Index 9 is past the six vertices, so the face must be passed over without being read.
  const std::vector<ST_INDEX> badIndex = {ST_INDEX{{0, 1, 9}}};
  struct Case {
    const char* name;
    const std::vector<ST_INDEX>* faces;
    D3DXVECTOR3 origin, dir, eye;
    bool hit;
    float x, z;
  };
  // The slanted ray drops 5 units for each unit of x: from (0, 20, 2) it meets y = 10 at x = 2 and
  // y = 0 at x = 4. Seen from the start the upper hit is nearer. From an eye at (4, -3, 2) the
  // lower one is, 3 units away.
  const Case cases[] = {
      {"straight down onto the face", &lower, {2, 5, 3}, {0, -1, 0}, {2, 5, 3}, true, 2, 3},
      {"the face lies behind the origin", &lower, {2, -5, 3}, {0, -1, 0}, {2, -5, 3}, false, 0, 0},
      {"from below, against its back", &lower, {2, -5, 3}, {0, 1, 0}, {2, -5, 3}, false, 0, 0},
      {"parallel to the face", &lower, {-5, 0.5f, 3}, {1, 0, 0}, {-5, 0.5f, 3}, false, 0, 0},
      {"past the face", &lower, {8, 5, 8}, {0, -1, 0}, {8, 5, 8}, false, 0, 0},
      {"slanted through both: the upper is nearer the eye", &both, {0, 20, 2}, {1, -5, 0}, {0, 20, 2}, true, 2, 2},
      {"eye below: the lower hit is nearer to it", &both, {0, 20, 2}, {1, -5, 0}, {4, -3, 2}, true, 4, 2},
      {"between the two: only the lower one is ahead", &both, {2, 5, 2}, {0.2f, -1, 0}, {2, 5, 2}, true, 3, 2},
      {"a face index beyond the vertices", &badIndex, {2, 5, 3}, {0, -1, 0}, {2, 5, 3}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A miss must leave both outputs at -99.
    float x = -99, z = -99;
    EXPECT_EQ(CContinentGeometry::PickRay(mesh.vertices, *c.faces, c.eye, c.origin, c.dir, &x, &z), c.hit);
    EXPECT_NEAR(x, c.hit ? c.x : -99.0f, 1e-4f);
    EXPECT_NEAR(z, c.hit ? c.z : -99.0f, 1e-4f);
  }
}

TEST(ContinentGeometryTest, ShadowLightKeepsTheCameraAboveTheCell) {
  // Length of the offset for a horizontal light: 2000 sideways and the minimum height of
  // 1414.2135, so the expected k is 1414.2135 / 2449.49, about 0.577.
  const float root = std::sqrt(2000.0f * 2000.0f + 1414.2135f * 1414.2135f);
  struct Case {
    const char* name;
    D3DXVECTOR3 light, offset;
    float k, azimuth;
  };
  // The offset is the light's direction reversed and scaled to 2000, with its height raised to
  // 1414.2135 when lower. k is the height divided by the offset's length, hence 1 with no sideways
  // part. The azimuth is 0 for an offset towards +z and 3/2 pi, not a negative angle, towards -x.
  const Case cases[] = {
      {"straight down", {0, -1, 0}, {0, 2000, 0}, 1.0f, 0.0f},
      {"along the horizon towards +x", {1, 0, 0}, {-2000, 1414.2135f, 0}, 1414.2135f / root, 4.712389f},
      {"along the horizon towards -z", {0, 0, -1}, {0, 1414.2135f, 2000}, 1414.2135f / root, 0.0f},
      {"from below", {0, 1, 0}, {0, 1414.2135f, 0}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 offset;
    float k = 0, azimuth = -1;
    CContinentGeometry::ShadowLight(c.light, offset, k, azimuth);
    EXPECT_NEAR(offset.x, c.offset.x, 1e-3f);
    EXPECT_NEAR(offset.y, c.offset.y, 1e-3f);
    EXPECT_NEAR(offset.z, c.offset.z, 1e-3f);
    EXPECT_NEAR(k, c.k, 1e-5f);
    EXPECT_NEAR(azimuth, c.azimuth, 1e-5f);
  }
}

// Applies the matrix to the row vector (u, v, 1), so the translation sits in the third row and not
// in the fourth.
D3DXVECTOR2 ShadowTexel(const D3DXMATRIX& m, float u, float v) {
  return D3DXVECTOR2(u * m._11 + v * m._21 + m._31, u * m._12 + v * m._22 + m._32);
}

TEST(ContinentGeometryTest, ShadowAndMaskMatricesMapTheirCentres) {
  // The camera cell's centre is the middle of the shadow map whatever the light.
  for (const float azimuth : {0.0f, 1.0f, 4.0f}) {
    const D3DXMATRIX m = CContinentGeometry::ShadowMatrix(5, 9, 16, 120.0f, 120.0f, 0.7f, azimuth);
    // Cell 5 of 16 spans 5/16 to 6/16, so its middle is 5.5/16.
    const D3DXVECTOR2 centre = ShadowTexel(m, 5.5f / 16, 9.5f / 16);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
  }
  // Light from +z (azimuth 0): half a block of 3 cells to the right lies on the map's edge.
  const D3DXMATRIX m = CContinentGeometry::ShadowMatrix(5, 9, 16, 120.0f, 120.0f, 1.0f, 0.0f);
  // From 5.5 to 7 is 1.5 cells, half of the three-cell block.
  const D3DXVECTOR2 edge = ShadowTexel(m, 7.0f / 16, 9.5f / 16);
  // Adding both distances from the centre accepts the edge point on either axis of the map.
  EXPECT_NEAR(std::fabs(edge.x - 0.5f) + std::fabs(edge.y - 0.5f), 0.5f, 1e-5f);

  const D3DXMATRIX mask = CContinentGeometry::MaskMatrix(D3DXVECTOR3(500, 3, 1500), 2000, 2000);
  EXPECT_FLOAT_EQ(mask._31, 0.75f);
  EXPECT_FLOAT_EQ(mask._32, 0.75f);
  EXPECT_FLOAT_EQ(mask._11, 1.0f);
}

TEST(ContinentGeometryTest, CloudsScrollUntilTheSumPassesOne) {
  float scroll = 0.0f;
  // The fourth step reaches 1.2 and starts again at 0, not at the remainder 0.2.
  const float expected[] = {0.3f, 0.6f, 0.9f, 0.0f, 0.3f};
  for (const float e : expected) {
    scroll = CContinentGeometry::ScrollClouds(scroll, 0.3f);
    EXPECT_NEAR(scroll, e, 1e-6f);
  }
  EXPECT_FLOAT_EQ(CContinentGeometry::ScrollClouds(0.5f, 0.5f), 1.0f) << "exactly 1 is kept";
}

TEST(ContinentGeometryTest, VisibleCellsAreWrittenNearCellsFirstColumnByColumn) {
  // 5 x 5 cells; cell (x, z) holds one face whose first index is 10 x + z; (3, 3) has two.
  CContinentGeometry::CellFaces cells(5, std::vector<std::vector<ST_INDEX>>(5));
  for (std::uint16_t x = 0; x < 5; ++x)
    for (std::uint16_t z = 0; z < 5; ++z) cells[x][z].push_back(ST_INDEX{{static_cast<std::uint16_t>(10 * x + z), 0, 0}});
  cells[3][3].push_back(ST_INDEX{{99, 0, 0}});
  // Culls just the named cell. The returned lambda copies cx and cz, so it stays valid after this
  // call. Naming a cell outside the grid, such as (9, 9), culls nothing.
  const auto allBut = [](unsigned cx, unsigned cz) {
    return [cx, cz](unsigned x, unsigned z) { return x != cx || z != cz; };
  };
  struct Case {
    const char* name;
    CContinentGeometry::CellVisible visible;
    int cx, cz;
    std::vector<int> order;
    unsigned nearFaces;
  };
  // Near cells are those within one cell of the camera. Around (2, 2) these are nine cells, and
  // the second face of (3, 3) makes 10 near faces. In the corner only four exist and one is
  // culled, leaving 3. The other visible cells follow, by x and then z.
  const Case cases[] = {
      {"camera in (2, 2), (0, 4) culled",
       allBut(0, 4),
       2,
       2,
       {11, 12, 13, 21, 22, 23, 31, 32, 33, 99, 0, 1, 2, 3, 10, 14, 20, 24, 30, 34, 40, 41, 42, 43, 44},
       10},
      {"camera in the corner (0, 0), (1, 1) culled", allBut(1, 1), 0, 0, {0, 1, 10, 2, 3, 4, 12, 13, 14, 20, 21,
       22, 23, 24, 30, 31, 32, 33, 99, 34, 40, 41, 42, 43, 44}, 3},
      {"camera outside the grid", allBut(9, 9), -5, 7, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31,
       32, 33, 99, 34, 40, 41, 42, 43, 44}, 0},
      {"every cell culled", [](unsigned, unsigned) { return false; }, 2, 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sizes the output buffer, so counting and filling must agree on the same cells.
    const unsigned count = CContinentGeometry::CountVisibleFaces(cells, c.visible);
    ASSERT_EQ(count, c.order.size());
    // One slot more than needed holds 7777 to reveal a write past the end.
    std::vector<ST_INDEX> out(count + 1, ST_INDEX{{7777, 0, 0}});
    // Preset so that the cases expecting 0 also prove the value was written.
    unsigned nearFaces = 12345;
    EXPECT_EQ(CContinentGeometry::FillVisibleFaces(cells, c.visible, c.cx, c.cz, out.data(), nearFaces), count);
    EXPECT_EQ(nearFaces, c.nearFaces);
    for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(out[i].m_nIndex[0], c.order[i]) << "slot " << i;
    EXPECT_EQ(out[count].m_nIndex[0], 7777) << "nothing written past the count";
  }
}

}  // namespace

// A face is plain grass when all three corners lie inside the range by a margin; a corner
// too low, too high, too steep, on the very edge or beyond the vertices keeps it out. The
// grass faces come first, both groups in their order.
TEST(ContinentGeometryTest, PlainGrassFacesComeFirstInTheirOrder) {
  // Lowest height, greatest height and least upward part of the normal. The limits themselves are
  // out, as vertices 6 and 7 show by lying on one each.
  const CContinentGeometry::ST_GRASS_RANGE range{4.0f, 62.0f, 0.9f};
  const auto vertex = [](float height, float up) { return ST_TERRAIN_VERTEX{{0, height, 0}, {0, up, 0}, 0, 0}; };
  const std::vector<ST_TERRAIN_VERTEX> vertices = {
      vertex(10, 1),    // 0: grass
      vertex(30, 0.95f),  // 1: grass
      vertex(61, 0.91f),  // 2: grass
      vertex(3, 1),     // 3: shore
      vertex(70, 1),    // 4: high rock
      vertex(20, 0.8f),  // 5: steep
      vertex(4, 1),     // 6: on the shore's edge
      vertex(20, 0.9f),  // 7: on the steep edge
  };
  // The faces {0, 1, 2} and {2, 1, 0} share their corners, so swapping them or reordering a face's
  // indices is noticed. Index 99 is beyond the eight vertices and must count as not grass.
  const struct {
    ST_INDEX face;
    bool grass;
  } cases[] = {{{{0, 1, 2}}, true},  {{{0, 1, 3}}, false}, {{{2, 1, 0}}, true},  {{{4, 0, 1}}, false},
               {{{0, 5, 1}}, false}, {{{6, 0, 1}}, false}, {{{0, 7, 1}}, false}, {{{0, 1, 99}}, false},
               {{{1, 1, 1}}, true}};
  std::vector<ST_INDEX> faces;
  // Sorting the cases into two lists as they come gives the expected stable order: three grass
  // faces, then the six others.
  std::vector<ST_INDEX> grass, other;
  for (const auto& c : cases) {
    faces.push_back(c.face);
    (c.grass ? grass : other).push_back(c.face);
  }
  // The faces are rearranged in place, and the return value is the number of grass faces now at
  // the front.
  EXPECT_EQ(CContinentGeometry::PartitionPlainGrass(faces.data(), static_cast<unsigned>(faces.size()), vertices, range),
            grass.size());
  std::vector<ST_INDEX> expected = grass;
  expected.insert(expected.end(), other.begin(), other.end());
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(faces[i].m_nIndex[k], expected[i].m_nIndex[k]) << i;
  // With a count of 0 the result is 0, even though the array holds faces.
  EXPECT_EQ(CContinentGeometry::PartitionPlainGrass(faces.data(), 0, vertices, range), 0u);
}
