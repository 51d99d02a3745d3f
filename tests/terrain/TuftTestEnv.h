#pragma once
// Set-up shared by the grass tuft tests: the offscreen device, an archive with the demo's
// tuft effect, a green tuft texture, tuft models the test asks for, a flat height map at
// height 2 over x, z in -100 .. 100, an empty grass map of that extent, a hero the test
// places (through the terrain's hooks) and a camera looking straight down.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeTerrainHost.h"
#include "tests/terrain/TerrainTestBytes.h"
#include "tools/model/write/GdlWriter.h"

// A tuft of side `size`: `quads` squares sloping up from z = -size / 2 (height 0) to
// z = size / 2 (height size), each four vertices and two triangles.
inline std::string TuftTestModel(float size, int quads = 1) {
  nModelWrite::ST_GDL_NODE_DESC node;
  node.m_sName = "Tuft";
  std::vector<std::uint16_t> indices;
  for (int q = 0; q < quads; ++q) {
    const float corners[4][3] = {{-size / 2, 0, -size / 2}, {size / 2, 0, -size / 2}, {-size / 2, size, size / 2},
                                 {size / 2, size, size / 2}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      nModelWrite::ST_GDL_STATIC_VERTEX v;
      for (int a = 0; a < 3; ++a) v.m_Position[a] = corners[i][a];
      v.m_Uv[0] = uv[i][0];
      v.m_Uv[1] = uv[i][1];
      node.m_Vertices.push_back(v);
    }
    const auto b = static_cast<std::uint16_t>(4 * q);
    indices.insert(indices.end(), {b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                                   static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                   static_cast<std::uint16_t>(b + 3)});
  }
  node.m_IndexBuffers.push_back(indices);
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = 2 * quads;
  node.m_Groups.push_back({material});
  nModelWrite::ST_GDL_MODEL_DESC model;
  model.m_Nodes.push_back(node);
  const float low[3] = {-size / 2, 0, -size / 2}, high[3] = {size / 2, size, size / 2};
  nModelWrite::SetBoxFromBounds(model, low, high);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

class CTuftTestEnv {
 public:
  static constexpr unsigned SIDE = 96;
  static constexpr float GROUND = 2.0f;
  static constexpr float EXTENT = 100.0f;  // the map covers -EXTENT .. EXTENT on both axes
  static constexpr const char* EFFECT = "GrassTuft";
  static constexpr const char* TEXTURE = "tufttest.tga";

  CTuftTestEnv() : m_Render(SIDE, SIDE) {}
  ~CTuftTestEnv() {
    KillSingleton<CGrassMap>();
    KillSingleton<CMapHeight>();
    KillSingleton<CMO3DManager>();
  }
  CTuftTestEnv(const CTuftTestEnv&) = delete;
  CTuftTestEnv& operator=(const CTuftTestEnv&) = delete;

  bool Ready() const { return m_Render.Ready(); }

  // Adds a file to the archive (stored in lower case, as the archive keeps names).
  CTuftTestEnv& Add(std::string name, const std::string& bytes) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Render.Add(name, bytes);
    return *this;
  }
  // Mounts the archive with the effect, the texture and the height map, loads the map and
  // makes an empty grass map of its extent.
  void Mount() {
    Add(std::string(EFFECT) + ".fx", ContentFile("GrassTuft.fx"));
    Add(TEXTURE, MakeSolidTga(8, 8, 0xFF00FF00u));
    const auto samples = static_cast<std::uint32_t>(2 * EXTENT / 5 + 1);
    CTerrainTestBytes height;
    height.U32(samples).U32(samples).I32(static_cast<std::int32_t>(-EXTENT)).I32(static_cast<std::int32_t>(-EXTENT));
    for (std::uint32_t i = 0; i < samples * samples; ++i) height.U16(static_cast<std::uint32_t>(GROUND));
    height.F32(1.0f).F32(0.0f);
    Add("tuftground.nmph", height.Str());
    m_Render.Mount();
    CSingleton<CMapHeight>::Instance()->Load("tuftground");
    CSingleton<CGrassMap>::Instance()->GetMap().Resize(static_cast<std::uint32_t>(2 * EXTENT),
                                                       static_cast<std::uint32_t>(2 * EXTENT));
    LookDown(D3DXVECTOR3(0, GROUND, 0), 30.0f);
  }

  // Grass on every square unit whose world x, z passes the test.
  template <class Where>
  static void Grow(Where where) {
    CBitSetArray& bits = CSingleton<CGrassMap>::Instance()->GetMap();
    for (std::uint32_t r = 0; r < bits.GetCount(); ++r) {
      for (std::uint32_t c = 0; c < bits.GetBitCount(); ++c)
        bits.Set(c, r, where(static_cast<float>(c) - EXTENT, EXTENT - static_cast<float>(r)));
    }
  }

  // The camera straight above the target at that distance, +z up on the screen.
  static void LookDown(const D3DXVECTOR3& target, float distance) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetOrbit(target, D3DXVECTOR3(-89.9f, 0, 0), distance);
    camera->m_fFov = 60.0f;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 1000.0f;
    camera->m_fAspect = 1.0f;
    camera->m_bProjectionChanged = true;
    camera->m_bNeedTgHeight = false;
    camera->m_bOnGround = false;
    camera->UpdateNow();
  }

  CRenderTestEnv& Render() { return m_Render; }
  // The hero (on the ground) and the battle the terrain sees: no hero and no battle unless
  // a test says so.
  void PlaceHero(float x, float z) { m_Host.PlaceHero(x, GROUND, z); }
  CFakeTerrainHost& Host() { return m_Host; }

 private:
  CRenderTestEnv m_Render;
  CFakeTerrainHost m_Host;
};
