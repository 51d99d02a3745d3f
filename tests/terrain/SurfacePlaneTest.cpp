// The surface plane over a generated continent mesh: a rectangle inside one face becomes
// two triangles over its own corners, a rectangle across a face edge is cut into fragments on
// both faces at their own heights (and covers exactly its area), and drawn from above it
// shows its texture coordinates across the rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "render/EffectManager.h"
#include "terrain/FindFace.h"
#include "terrain/SurfacePlane.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

constexpr unsigned kSurfaceSide = 128;

// The texture coordinates as colour: red u, green v, blue 1.
constexpr const char* kUvEffect = R"(
technique T { pass P0 { VertexShader = UvVS; PixelShader = UvPS; ZEnable = False; CullMode = None; } }
vertex_shader UvVS { void main() { gl_Position = iPosition * d3d_WorldViewProj; vTexCoord0 = iTexCoord0; } }
pixel_shader UvPS { void main() { oColor = vec4(vTexCoord0.x, vTexCoord0.y, 1.0, 1.0); } }
)";

class SurfacePlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("uvcolour.fx", kUvEffect);
    m_Env.Mount();
    CFindFace* finder = CSingleton<CFindFace>::Instance();
    finder->SetFaces(m_Mesh.m_Indices.data(), static_cast<unsigned>(m_Mesh.m_Indices.size()));
    finder->SetVertices(m_Mesh.m_Vertices.data(), static_cast<unsigned>(m_Mesh.m_Vertices.size()));
    RecordMissingFiles([&] { finder->LoadAdjacency(m_Env.Dir() + "NoAdjacency"); });
    ASSERT_TRUE(finder->IsReady());
  }
  void TearDown() override { KillSingleton<CFindFace>(); }

  // An axis-aligned rectangle of half sizes hx, hz around (x, z).
  static std::unique_ptr<CSurfacePlane> Rectangle(float x, float z, float hx, float hz, bool buffers = false) {
    return std::make_unique<CSurfacePlane>(D3DXVECTOR2(-hx, -hz), D3DXVECTOR2(hx, -hz), D3DXVECTOR2(hx, hz),
                                           D3DXVECTOR2(-hx, hz), D3DXVECTOR2(x, z), 0.0f, buffers);
  }

  // The face's corners, in double.
  std::array<std::array<double, 3>, 3> Face(unsigned face) const {
    std::array<std::array<double, 3>, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      const ST_TERRAIN_VERTEX& v = m_Mesh.m_Vertices[m_Mesh.m_Indices[face * 3 + k]];
      corners[k] = {v.m_vPos[0], v.m_vPos[1], v.m_vPos[2]};
    }
    return corners;
  }
  // Barycentric weights of (x, z) in the face.
  std::array<double, 3> Weights(unsigned face, double x, double z) const {
    const auto f = Face(face);
    const double d = (f[1][2] - f[2][2]) * (f[0][0] - f[2][0]) + (f[2][0] - f[1][0]) * (f[0][2] - f[2][2]);
    const double a = ((f[1][2] - f[2][2]) * (x - f[2][0]) + (f[2][0] - f[1][0]) * (z - f[2][2])) / d;
    const double b = ((f[2][2] - f[0][2]) * (x - f[2][0]) + (f[0][0] - f[2][0]) * (z - f[2][2])) / d;
    return {a, b, 1.0 - a - b};
  }
  // The face holding (x, z) strictly inside, or -1.
  int FaceUnder(double x, double z) const {
    for (unsigned face = 0; face < m_Mesh.FaceCount(); ++face) {
      const auto w = Weights(face, x, z);
      if (w[0] > 1e-6 && w[1] > 1e-6 && w[2] > 1e-6) return static_cast<int>(face);
    }
    return -1;
  }
  double HeightOn(unsigned face, double x, double z) const {
    const auto w = Weights(face, x, z);
    const auto f = Face(face);
    return w[0] * f[0][1] + w[1] * f[1][1] + w[2] * f[2][1];
  }

  CRenderTestEnv m_Env{kSurfaceSide, kSurfaceSide};
  STerrainTestMesh m_Mesh{4, 10.0f, 5};
};

TEST_F(SurfacePlaneTest, ARectangleInsideOneFaceGivesTwoTrianglesOverItsCorners) {
  // The middle of the first face of the cell at (10..20, 10..20), a rectangle of 1 x 0.6.
  const unsigned face = (1 * 4 + 1) * 2;
  const auto f = Face(face);
  const float cx = static_cast<float>((f[0][0] + f[1][0] + f[2][0]) / 3.0);
  const float cz = static_cast<float>((f[0][2] + f[1][2] + f[2][2]) / 3.0);
  ASSERT_EQ(FaceUnder(cx, cz), static_cast<int>(face));
  const auto plane = Rectangle(cx, cz, 0.5f, 0.3f);

  ASSERT_EQ(plane->GetVertexCount(), 6);
  std::set<std::pair<float, float>> corners;
  const std::vector<float>& v = plane->GetVertices();
  for (int i = 0; i < 6; ++i) {
    const float* p = &v[static_cast<std::size_t>(i) * CSurfacePlane::FLOATS_PER_VERTEX];
    corners.insert({p[0], p[2]});
    EXPECT_NEAR(p[1], HeightOn(face, p[0], p[2]) + 0.01, 1e-3) << "vertex " << i;
    EXPECT_NEAR(p[3], p[0] < cx ? 0.0f : 1.0f, 1e-4f);
    EXPECT_NEAR(p[4], p[2] < cz ? 0.0f : 1.0f, 1e-4f);
  }
  const std::set<std::pair<float, float>> expected = {
      {cx - 0.5f, cz - 0.3f}, {cx + 0.5f, cz - 0.3f}, {cx + 0.5f, cz + 0.3f}, {cx - 0.5f, cz + 0.3f}};
  ASSERT_EQ(corners.size(), 4u);
  for (const auto& [ex, ez] : expected) {
    bool found = false;
    for (const auto& [x, z] : corners) found = found || (std::fabs(x - ex) < 1e-4f && std::fabs(z - ez) < 1e-4f);
    EXPECT_TRUE(found) << ex << ", " << ez;
  }
}

TEST_F(SurfacePlaneTest, ARectangleAcrossAFaceEdgeLiesOnBothFacesAtTheirHeights) {
  // Around the middle of the diagonal shared by the two faces of the cell (10..20, 10..20).
  const ST_TERRAIN_VERTEX& a = m_Mesh.m_Vertices[m_Mesh.Vertex(2, 1)];
  const ST_TERRAIN_VERTEX& b = m_Mesh.m_Vertices[m_Mesh.Vertex(1, 2)];
  const float cx = 0.5f * (a.m_vPos[0] + b.m_vPos[0]), cz = 0.5f * (a.m_vPos[2] + b.m_vPos[2]);
  const auto plane = Rectangle(cx, cz, 1.0f, 1.0f);

  const std::vector<float>& v = plane->GetVertices();
  ASSERT_GT(plane->GetVertexCount(), 6);
  ASSERT_EQ(plane->GetVertexCount() % 3, 0);
  std::set<int> faces;
  double area = 0.0;
  for (int t = 0; t < plane->GetVertexCount() / 3; ++t) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = &v[static_cast<std::size_t>(t * 3 + k) * CSurfacePlane::FLOATS_PER_VERTEX];
    const double mx = (p[0][0] + p[1][0] + p[2][0]) / 3.0, mz = (p[0][2] + p[1][2] + p[2][2]) / 3.0;
    const int face = FaceUnder(mx, mz);
    ASSERT_GE(face, 0) << "fragment " << t;
    faces.insert(face);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p[k][1], HeightOn(static_cast<unsigned>(face), p[k][0], p[k][2]) + 0.01, 1e-3) << "fragment " << t;
    area += std::fabs((p[1][0] - p[0][0]) * (p[2][2] - p[0][2]) - (p[2][0] - p[0][0]) * (p[1][2] - p[0][2])) / 2.0;
  }
  EXPECT_EQ(faces.size(), 2u);
  EXPECT_NEAR(area, 4.0, 1e-3);
}

// Drawn from straight above with its texture coordinates as colour: the middle shows
// (0.5, 0.5), the corner 0 side low u and v, and nothing outside.
TEST_F(SurfacePlaneTest, DrawsItsTextureAcrossTheRectangle) {
  const float cx = 20.0f, cz = 20.0f;
  auto plane = Rectangle(cx, cz, 8.0f, 8.0f, true);
  plane->LoadEffect("uvcolour", false);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(cx, 60, cz), at(cx, 0, cz), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixOrthoLH(&projection, 32.0f, 32.0f, 1.0f, 100.0f);
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetViewMatrix(view);
  camera->SetProjectionMatrix(projection);

  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  plane->Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS pixels = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("surface_plane");

  // 32 units across 128 pixels; +x to the right, +z up the picture.
  const auto at_ = [&](float x, float z) {
    return pixels.At(static_cast<unsigned>((x - cx + 16.0f) * 4.0f), static_cast<unsigned>((cz - z + 16.0f) * 4.0f));
  };
  EXPECT_TRUE(RgbNear(at_(cx, cz), 0xFF8080FFu, 12)) << std::hex << at_(cx, cz);
  EXPECT_TRUE(RgbNear(at_(cx - 7, cz - 7), 0xFF0808FFu, 16)) << std::hex << at_(cx - 7, cz - 7);
  EXPECT_TRUE(RgbNear(at_(cx + 7, cz + 7), 0xFFF7F7FFu, 16)) << std::hex << at_(cx + 7, cz + 7);
  EXPECT_EQ(at_(cx + 10, cz) & 0xFFFFFFu, 0u);
  EXPECT_EQ(at_(cx, cz - 10) & 0xFFFFFFu, 0u);
}

}  // namespace
