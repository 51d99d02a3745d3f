// The demo's tufts as the build made them, with the records of the world configuration:
// both layers load (their variants have equal counts), and seen from the test scene's
// camera distance they show where the grass map has grass and nowhere else. Leaving the
// faded-out tufts and those out of view out of the draws keeps the picture from the battle's
// and the map's cameras.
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

const char* const kDemoTuftNames[2] = {"Grass1Tuft", "Grass2Tuft"};

// Mounts the demo's tufts into the environment and builds both layers with the world
// configuration's records.
void LoadDemoTufts(CTuftTestEnv& env, InstancedGrass& grass) {
  SDemoTuftRecord records[2];
  for (int layer = 0; layer < 2; ++layer) {
    records[layer] = DemoTuftRecord(kDemoTuftNames[layer]);
    env.Add(records[layer].texture, DemoGenerated(records[layer].texture));
    for (int v = 0; v < 3; ++v) {
      const std::string model = std::string(kDemoTuftNames[layer]) + std::to_string(v) + ".gdl";
      const std::string bytes = DemoGenerated(model);
      ASSERT_FALSE(bytes.empty()) << model;
      env.Add(model, bytes);
    }
  }
  ASSERT_EQ(records[0].effect, CTuftTestEnv::EFFECT);
  env.Mount();
  for (int layer = 0; layer < 2; ++layer) {
    grass.SetTuftName(layer, kDemoTuftNames[layer]);
    grass.SetTuftTexture(layer, records[layer].texture);
    grass.SetFadeDistance(layer, records[layer].distance);
  }
  grass.SetEffectName(records[0].effect);
  grass.CreateLayers();
  grass.SetEnabled(true);
}

ST_PIXELS DrawDemoTufts(CTuftTestEnv& env, InstancedGrass& grass) {
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF402010u, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  CSingleton<CCamera>::Instance()->Apply3D();
  grass.Render();
  g_pD3DDevice->EndScene();
  return env.Render().ReadBack();
}

TEST(DemoTuftsTest, BothLayersLoadAndShowWhereTheMapHasGrass) {
  CTuftTestEnv env;
  REQUIRE_DEVICE(env);
  InstancedGrass grass;
  ASSERT_NO_FATAL_FAILURE(LoadDemoTufts(env, grass));
  CTuftTestEnv::Grow([](float x, float) { return x < 0.0f; });
  env.PlaceHero(0, 0);
  for (int layer = 0; layer < 2; ++layer) {
    ASSERT_NE(grass.GetLayer(layer), nullptr);
    EXPECT_EQ(grass.GetLayer(layer)->GetVariantCount(), 3) << kDemoTuftNames[layer];
  }

  const ST_PIXELS pixels = DrawDemoTufts(env, grass);
  CRenderTestEnv::SaveScreenshot("DemoTufts");
  const unsigned side = CTuftTestEnv::SIDE, band = side / 3;
  EXPECT_GT(DemoGreenIn(pixels, 0, band), static_cast<int>(band * side / 4));
  EXPECT_EQ(DemoGreenIn(pixels, side - band, side), 0);
}

// Leaving the faded-out tufts and those out of view out of the draws keeps the picture, from
// the battle's opening camera (55 units from the field's centre, 35 degrees down: the far
// half of the field lies past the fade and at least a quarter of the tufts is left out), a
// lower battle view, the world map's view of the hero from above and its low view from
// behind him (the tufts behind the eye are left out).
TEST(DemoTuftsTest, LeavingTheFadedOutTuftsOutKeepsThePicture) {
  struct SCase {
    const char* name;
    bool battle;
    float pitch, distance;
    int maxDrawnPercent;  // of the placed tufts
  };
  const SCase cases[] = {
      {"battle opening", true, -35.0f, 55.0f, 75},
      {"battle low view", true, -20.0f, 35.0f, 100},
      {"world map", false, -60.0f, 40.0f, 100},
      {"world map, low behind the hero", false, -8.0f, 25.0f, 75},
  };
  CTuftTestEnv env;
  REQUIRE_DEVICE(env);
  InstancedGrass grass;
  ASSERT_NO_FATAL_FAILURE(LoadDemoTufts(env, grass));
  CTuftTestEnv::Grow([](float, float) { return true; });
  env.PlaceHero(0, 0);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    env.Host().m_bInBattle = c.battle;
    CTuftTestEnv::LookDown(D3DXVECTOR3(0, CTuftTestEnv::GROUND, 0), c.distance);
    CSingleton<CCamera>::Instance()->SetOrbit(D3DXVECTOR3(0, CTuftTestEnv::GROUND, 0), D3DXVECTOR3(c.pitch, 0, 0),
                                              c.distance);
    CSingleton<CCamera>::Instance()->UpdateNow();
    const auto setSkip = [&grass](bool skip) {
      for (int layer = 0; layer < 2; ++layer) grass.GetLayer(layer)->SetSkipFadedOut(skip);
    };
    setSkip(false);
    const ST_PIXELS all = DrawDemoTufts(env, grass);
    setSkip(true);
    const ST_PIXELS seen = DrawDemoTufts(env, grass);
    CRenderTestEnv::SaveScreenshot("DemoTuftsFaded" + std::to_string(&c - cases));

    int placed = 0, drawn = 0;
    for (int layer = 0; layer < 2; ++layer) {
      const GrassObject* tufts = grass.GetLayer(layer);
      for (int b = 0; b < InstancedGrass::BATCHES; ++b) {
        for (int q = 0; q < GrassObject::QUARTERS && tufts->IsBatchVisible(b); ++q) {
          placed += tufts->GetQuarterCount(b, q);
          drawn += tufts->GetQuarterDrawCount(b, q);
        }
      }
    }
    EXPECT_LE(drawn * 100, placed * c.maxDrawnPercent);
    // The picture holds tufts (a twentieth of it green: the demo's blades are few and thin),
    // so the comparison below is not between two empty frames.
    EXPECT_GT(DemoGreenIn(seen, 0, CTuftTestEnv::SIDE), static_cast<int>(CTuftTestEnv::SIDE * CTuftTestEnv::SIDE / 20));
    ASSERT_EQ(seen.m_Data.size(), all.m_Data.size());
    int differing = 0;
    for (std::size_t i = 0; i < all.m_Data.size(); ++i) differing += RgbNear(all.m_Data[i], seen.m_Data[i], 2) ? 0 : 1;
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
