// A steady frame allocates nothing and sends no redundant GL state: once the world map or
// the battle has settled (the level shown, the camera at rest, the creatures idling), the
// frames that follow make no call of operator new on the game's thread, set no sampler
// parameter (each sampler state has its object, set up once), bind no buffer where it is
// already bound and give no attribute pointer again as it stands, and send no more vertex
// attribute pointers and buffer binds than the state cache lets through today. Per-frame
// allocations cost a software-rendered frame time and scatter the heap over a long session;
// each GL state call makes Mesa revalidate. The frame the device draws while leaving such
// calls out is the frame it draws sending them all. On failure the call stacks of the first
// allocations are on standard error; the GL calls per frame are printed either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/D3D9Device.h"
#include "platform/GLCallCounter.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "render/RenderDevice.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/support/ContentFile.h"
#include "tests/steady_frame/AllocationCounter.h"

namespace {

// Frames counted (each an update and a render: two turns of the loop), and the warm turns
// before them (textures, shaders and caches fill).
constexpr int COUNTED_FRAMES = 30;
constexpr int WARM_FRAMES = 60;
constexpr int PRINTED_STACKS = 8;

// What the counted frames did.
struct SSteadyCounts {
  long allocations = 0;
  std::uint64_t calls[CGLCallCounter::E_CALL_COUNT] = {};
  std::uint64_t redundantBinds = 0;     // buffers bound where they were bound
  std::uint64_t redundantPointers = 0;  // attribute pointers given again as they stood
};

SSteadyCounts CountOver(CEngineHarness& game, int frames, const char* scene) {
  SSteadyCounts counts;
  CGLCallCounter calls;
  nAllocCount::Start(PRINTED_STACKS);
  const bool ran = game.RunFrames(2 * frames);
  counts.allocations = nAllocCount::Stop();
  EXPECT_TRUE(ran) << "the loop ended while counting";
  std::string line = std::string(scene) + ", GL calls a frame:";
  for (unsigned call = 0; call < CGLCallCounter::E_CALL_COUNT; ++call) {
    const auto kind = static_cast<CGLCallCounter::E_CALL>(call);
    counts.calls[call] = calls.Count(kind);
    line += " " + std::string(CGLCallCounter::Name(kind)) + " " +
            std::to_string(static_cast<double>(counts.calls[call]) / frames);
  }
  counts.redundantBinds = calls.RedundantBufferBinds();
  counts.redundantPointers = calls.RedundantAttribPointers();
  line += ", redundant: glBindBuffer " + std::to_string(counts.redundantBinds) + " glVertexAttribPointer " +
          std::to_string(counts.redundantPointers);
  std::printf("%s\n", line.c_str());
  return counts;
}

// The most vertex attribute pointers and buffer binds a frame of the scene sends: what it
// sends today with the state cache skipping what is already set (world map 83.8 and 101.5,
// of which 6 binds are the tufts' placed positions, uploaded each frame for both layers;
// battle up to 219.7 and 247.5, which vary by a few per cent from run to run with the
// creatures' idle poses), and a twentieth more. Sending every call again, as without the
// cache, is twice as many and more. More than the bound means state is sent again (or the
// scene draws more than it did: then the bound moves with a reason). A call that sets what
// GL holds already is counted exactly, one in all the frames is one too many: the bounds
// watch what goes back and forth between two states.
struct SStateBounds {
  double attributePointers;
  double bufferBinds;
};
constexpr SStateBounds WORLD_MAP_BOUNDS{88.0, 106.5};
constexpr SStateBounds BATTLE_BOUNDS{231.0, 260.0};

// What every steady frame keeps to.
void ExpectSteady(const SSteadyCounts& counts, const char* scene, const SStateBounds& bounds) {
  EXPECT_EQ(counts.allocations, 0) << "allocations in " << COUNTED_FRAMES << " " << scene << " frames";
  EXPECT_GT(counts.calls[CGLCallCounter::E_DRAW], 0u) << "nothing was drawn";
  EXPECT_EQ(counts.calls[CGLCallCounter::E_SAMPLER_PARAMETER], 0u) << "sampler parameters set in " << scene << " frames";
  EXPECT_EQ(counts.redundantBinds, 0u) << "buffers bound where they were bound in " << scene << " frames";
  EXPECT_EQ(counts.redundantPointers, 0u) << "attribute pointers given as they stood in " << scene << " frames";
  const struct {
    CGLCallCounter::E_CALL call;
    double bound;
  } bounded[] = {
      {CGLCallCounter::E_VERTEX_ATTRIB_POINTER, bounds.attributePointers},
      {CGLCallCounter::E_BIND_BUFFER, bounds.bufferBinds},
  };
  for (const auto& b : bounded)
    EXPECT_LE(static_cast<double>(counts.calls[b.call]) / COUNTED_FRAMES, b.bound)
        << CGLCallCounter::Name(b.call) << " a frame in " << scene << " frames";
}

// Pixels whose colour differs by more than `tolerance` in a channel.
int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int tolerance) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      const int ca = static_cast<int>((a[i] >> shift) & 0xFF), cb = static_cast<int>((b[i] >> shift) & 0xFF);
      if (std::abs(ca - cb) > tolerance) {
        ++differing;
        break;
      }
    }
  return differing;
}

// The scene as it stands drawn twice more: with the device's state skipping and with every
// state call sent; the pictures are the same (the first is also checked against a third
// drawing with skipping, which shows the scene draws the same twice).
void ExpectSamePictureWithoutSkipping(CEngineHarness& game) {
  CEngine* engine = game.Engine();
  engine->Render();
  const std::vector<std::uint32_t> skipping = game.BackBuffer();
  PlatformSetStateSkipping(g_pD3DDevice, false);
  engine->Render();
  const std::vector<std::uint32_t> plain = game.BackBuffer();
  PlatformSetStateSkipping(g_pD3DDevice, true);
  engine->Render();
  const std::vector<std::uint32_t> again = game.BackBuffer();
  ASSERT_EQ(DifferingPixels(skipping, again, 0), 0) << "the scene does not draw the same twice";
  EXPECT_EQ(DifferingPixels(skipping, plain, 0), 0) << "the picture differs with every state call sent";
}

}  // namespace

TEST(SteadyFrame, WorldMap) {
  // The view the bounds were measured in: from the start's beach over the sea to the west
  // (a new game faces the town).
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  std::string hero = ContentFile("Hero.lua");
  const std::size_t facing = hero.find("rot = 212,");
  ASSERT_NE(facing, std::string::npos);
  hero.replace(facing, 10, "rot = 90,");
  run.extraFiles["hero.lua"] = hero;
  auto game = std::make_unique<CEngineHarness>(run);
  game->Start();
  ASSERT_TRUE(game->RunUntil([&] { return game->WorldLevelIsCurrent(); }, 200));
  ASSERT_TRUE(game->RunUntilFadeEnds());
  ASSERT_TRUE(game->RunFrames(WARM_FRAMES));
  ASSERT_TRUE(game->WorldLevelIsCurrent());
  ExpectSteady(CountOver(*game, COUNTED_FRAMES, "world map"), "world map", WORLD_MAP_BOUNDS);
  EXPECT_TRUE(game->WorldLevelIsCurrent());
  ExpectSamePictureWithoutSkipping(*game);
}

TEST(SteadyFrame, Battle) {
  std::unique_ptr<CEngineHarness> game;
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(game, 41));
  CBattleDriver battle(*game);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(battle.RunOpening());
  ASSERT_TRUE(game->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_TRUE(game->RunFrames(WARM_FRAMES));
  ASSERT_NE(battle.AI(), nullptr);
  ExpectSteady(CountOver(*game, COUNTED_FRAMES, "battle"), "battle", BATTLE_BOUNDS);
  EXPECT_NE(battle.AI(), nullptr) << "the battle ended while counting";
  ExpectSamePictureWithoutSkipping(*game);
}
