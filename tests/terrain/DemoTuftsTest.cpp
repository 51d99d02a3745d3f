// The demo's tufts as the build made them, with the records of the world configuration:
// both layers load (their variants have equal counts), and seen from the test scene's
// camera distance they show where the grass map has grass and nowhere else.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "render/RenderDevice.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "tests/terrain/TuftTestEnv.h"

namespace {

struct SDemoTuftRecord {
  std::string texture, effect;
  int distance = 0;
};

// The record {"<name>", texture, effect, 0, 0, "", distance} of WorldLevel.Grass.
SDemoTuftRecord DemoTuftRecord(const std::string& name) {
  const std::string text = ContentFile("worldlevel.lua");
  const std::regex record("\\{\\s*\"" + name +
                          "\"\\s*,\\s*\"([^\"]+)\"\\s*,\\s*\"([^\"]+)\"\\s*,\\s*0\\s*,\\s*0\\s*,\\s*\"\"\\s*,\\s*([0-9]+)\\s*\\}");
  std::smatch found;
  if (!std::regex_search(text, found, record)) {
    ADD_FAILURE() << "no record " << name << " in worldlevel.lua";
    return {};
  }
  return {found[1], found[2], std::stoi(found[3])};
}

std::string DemoGenerated(const std::string& name) {
  return ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name);
}

// Pixels of the column band [x0, x1) that are grass green rather than the brown ground.
int DemoGreenIn(const ST_PIXELS& p, unsigned x0, unsigned x1) {
  int green = 0;
  for (unsigned y = 0; y < p.m_nHeight; ++y) {
    for (unsigned x = x0; x < x1; ++x) {
      const std::uint32_t c = p.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      green += g > r + 10 && g > b + 30 ? 1 : 0;
    }
  }
  return green;
}

TEST(DemoTuftsTest, BothLayersLoadAndShowWhereTheMapHasGrass) {
  CTuftTestEnv env;
  REQUIRE_DEVICE(env);
  const char* names[2] = {"Grass1Tuft", "Grass2Tuft"};
  SDemoTuftRecord records[2];
  for (int layer = 0; layer < 2; ++layer) {
    records[layer] = DemoTuftRecord(names[layer]);
    env.Add(records[layer].texture, DemoGenerated(records[layer].texture));
    for (int v = 0; v < 3; ++v) {
      const std::string model = std::string(names[layer]) + std::to_string(v) + ".gdl";
      const std::string bytes = DemoGenerated(model);
      ASSERT_FALSE(bytes.empty()) << model;
      env.Add(model, bytes);
    }
  }
  ASSERT_EQ(records[0].effect, CTuftTestEnv::EFFECT);
  env.Mount();
  CTuftTestEnv::Grow([](float x, float) { return x < 0.0f; });
  STuftTestHero::Place(0, 0);

  InstancedGrass grass;
  for (int layer = 0; layer < 2; ++layer) {
    grass.SetTuftName(layer, names[layer]);
    grass.SetTuftTexture(layer, records[layer].texture);
    grass.SetFadeDistance(layer, records[layer].distance);
  }
  grass.SetEffectName(records[0].effect);
  grass.CreateLayers();
  grass.SetEnabled(true);
  for (int layer = 0; layer < 2; ++layer) {
    ASSERT_NE(grass.GetLayer(layer), nullptr);
    EXPECT_EQ(grass.GetLayer(layer)->GetVariantCount(), 3) << names[layer];
  }

  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF402010u, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  CSingleton<CCamera>::Instance()->Apply3D();
  grass.Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS pixels = env.Render().ReadBack();
  CRenderTestEnv::SaveScreenshot("DemoTufts");
  const unsigned side = CTuftTestEnv::SIDE, band = side / 3;
  EXPECT_GT(DemoGreenIn(pixels, 0, band), static_cast<int>(band * side / 4));
  EXPECT_EQ(DemoGreenIn(pixels, side - band, side), 0);
}

}  // namespace
