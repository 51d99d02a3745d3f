// Particle definitions: the setter rules a ".psp" file goes through, the values written
// straight in, hostile definitions refused with a message naming the file, and the ".box"
// file's sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GameException.h"
#include "mesh/Origin.h"
#include "mesh/ParticleSystem.h"
#include "tests/mesh/ParticleTestEnv.h"

using NParticleSystem::COrigin;
using NParticleSystem::CParticleSystem;

namespace {

// Repeats the floats -2, 10, -2, so each x, y, z corner read back is (-2, 10, -2). Only whole
// floats are written: for size 95 the last one starts at byte 88 and bytes 92 to 94 stay zero,
// which lets the caller ask for sizes that are no valid box.
std::string BoxBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    // Division and remainder run left to right: i = 4 gives 1 and so 10, i = 8 gives 2 and so -2.
    const float value = static_cast<float>(i / 4 % 3 == 1 ? 10 : -2);
    std::memcpy(&bytes[i], &value, 4);
  }
  return bytes;
}

}  // namespace

TEST(ParticleParams, DefinitionGoesThroughTheSettersWhereTheFileSaysSo) {
  CParticleTestEnv env;
  // Each value here would read back differently if its rule were skipped: a sign to drop, a
  // fraction to cut, a factor above 1, a vector that is not of unit length.
  env.Add("a.psp", PspText({{"DisperseAngle", "-30"},
                            {"RandomDisperseFactor", "3"},
                            {"VelosityDirection_y", "2"},
                            {"MinVelosity0", "-4"},
                            {"MaxQuantity", "77.9"},
                            {"OriginType", "5"},
                            {"OriginSize", "-2.5"},
                            {"AccelerationDirection_x", "3"},
                            {"Color0_a", "0.25"},
                            {"Color0_r", "0.5"}}));
  env.Mount();
  CParticleSystem system("ps", nullptr, false);
  system.LoadFromFile("a.psp");

  // The sign is dropped and the angle converted: 30 * pi / 180 = 0.5236 radians, stored times
  // 1000.
  EXPECT_NEAR(system.m_DisperseAngle.m_Value, 523.6f, 0.01f);  // thousandths of a radian
  EXPECT_NEAR(system.m_DisperseAngle.Get(), 30.0f, 1e-3f);     // read back in degrees
  EXPECT_FLOAT_EQ(system.m_RandomDisperseFactor.Get(), 1.0f);
  EXPECT_FLOAT_EQ(system.m_MinVelosity0.Get(), 4.0f);
  EXPECT_EQ(system.m_MaxQuantity.Get(), 77);
  // MinQuantity keeps its default of 30, so 77 shows that loading sets the rate from the maximum.
  EXPECT_FLOAT_EQ(system.GetEmissionRate(), 77.0f);
  // Vectors written straight in keep their length.
  EXPECT_FLOAT_EQ(system.m_VelosityDirection.Get().y, 2.0f);
  EXPECT_FLOAT_EQ(system.m_AccelerationDirection.Get().x, 3.0f);
  EXPECT_FLOAT_EQ(system.m_Color0.Get().a, 0.25f);
  EXPECT_FLOAT_EQ(system.m_Color0.Get().r, 0.5f);
  // In a file, type 5 gives a point shape; the same number passed to SetOriginType from code
  // leaves none, as the next test shows. ASSERT stops here because the next line dereferences the
  // pointer.
  ASSERT_NE(system.m_Origin.Get(), nullptr);
  EXPECT_EQ(system.m_Origin.Get()->GetType(), COrigin::OT_POINT);
  EXPECT_FLOAT_EQ(system.m_OriginSize.Get(), 2.5f);
  // PspDefaults has no UseHeightMap, so the key is absent from this text and false is what an
  // absent optional key gives.
  EXPECT_FALSE(system.m_UseHeightMap.Get());
  EXPECT_EQ(system.m_FileName.Get(), "a.psp");

  // The same vector through the setter is normalised; read-only values ignore writes.
  system.m_VelosityDirection.Set(D3DXVECTOR3(0, 2, 0));
  EXPECT_FLOAT_EQ(system.m_VelosityDirection.Get().y, 1.0f);
  system.m_FileName.Set("other");
  EXPECT_EQ(system.m_FileName.Get(), "a.psp");
}

TEST(ParticleParams, OriginTypesMakeTheirShapesAndTakeTheSizeAsRadius) {
  CParticleTestEnv env;
  for (int type = 0; type <= 4; ++type)
    env.Add("o" + std::to_string(type) + ".psp",
            PspText({{"OriginType", std::to_string(type)}, {"OriginSize", "3"}, {"UseHeightMap", "true"}}));
  // Mount builds the archive from what has been added so far, so the Add calls must come first.
  env.Mount();
  CParticleSystem system("ps", nullptr, false);
  for (int type = 0; type <= 4; ++type) {
    // One system loads all five files in turn, so each load also has to replace the shape left by
    // the one before.
    system.LoadFromFile("o" + std::to_string(type) + ".psp");
    ASSERT_NE(system.m_Origin.Get(), nullptr) << type;
    EXPECT_EQ(system.m_Origin.Get()->GetType(), type);
    // A point ignores the size: OriginSize is 3 in all the files, yet type 0 reports radius 0.
    EXPECT_FLOAT_EQ(system.m_Origin.Get()->GetRadius(), type == 0 ? 0.0f : 3.0f) << type;
    EXPECT_TRUE(system.m_UseHeightMap.Get());
  }
  // From code, 5 and unknown kinds store no shape.
  system.SetOriginType(5);
  EXPECT_EQ(system.m_Origin.Get(), nullptr);
}

TEST(ParticleParams, HostileDefinitionsAreRefusedNamingTheFile) {
  struct ST_CASE {
    const char* what;
    std::string text;
    const char* message;  // part of the expected message
  };
  // In Lua 0/0 is NaN and 1/0 is infinity, and 1e300 fits a double but neither a float nor an int.
  // 65536 has 0 in its low 16 bits and gets the same message as 0. Lifetimes are judged by size
  // without sign, so -600.5 is past 600. The alive limit uses the longer lifetime: 10000 * 100.5 =
  // 1005000, although MaxPartLifeTime itself is only 100 there.
  const ST_CASE cases[] = {
      {"missing key", PspText({}, {"Acceleration"}), "PS.Acceleration must be a number"},
      {"number as text", PspText({{"MinPartLifeTime", "\"long\""}}), "PS.MinPartLifeTime must be a number"},
      {"boolean as number", PspText({{"ZOrderSortEnabled", "1"}}), "PS.ZOrderSortEnabled must be a boolean"},
      {"string as number", PspText({{"TextureFileName", "4"}}), "PS.TextureFileName must be a string"},
      {"optional key of the wrong type", PspText({{"UseHeightMap", "\"yes\""}}), "PS.UseHeightMap must be a boolean"},
      {"OriginType 9", PspText({{"OriginType", "9"}}), "PS.OriginType must be 0 to 5"},
      {"OriginType -1", PspText({{"OriginType", "-1"}}), "PS.OriginType must be 0 to 5"},
      {"OriginType NaN", PspText({{"OriginType", "0/0"}}), "PS.OriginType must be 0 to 5"},
      {"SubTexturePitch 0", PspText({{"SubTexturePitch", "0"}}), "PS.SubTexturePitch must not be 0"},
      {"SubTexturePitch 65536", PspText({{"SubTexturePitch", "65536"}}), "PS.SubTexturePitch must not be 0"},
      {"NumSubTextures 0", PspText({{"NumSubTextures", "0"}}), "PS.NumSubTextures must not be 0"},
      {"huge quantity", PspText({{"MaxQuantity", "1e300"}}), "PS.MaxQuantity is out of range"},
      {"negative quantity", PspText({{"MinQuantity", "-5"}}), "PS.MinQuantity must not be negative"},
      {"largest int quantity", PspText({{"MaxQuantity", "2147483647"}}), "PS.MaxQuantity is out of range"},
      {"quantity past the bound", PspText({{"MinQuantity", "1000001"}}), "PS.MinQuantity is out of range"},
      {"lifetime NaN", PspText({{"MinPartLifeTime", "0/0"}}), "PS.MinPartLifeTime must be a finite number"},
      {"lifetime infinite", PspText({{"MaxPartLifeTime", "1/0"}}), "PS.MaxPartLifeTime must be a finite number"},
      {"lifetime past the bound", PspText({{"MaxPartLifeTime", "-600.5"}}), "PS.MaxPartLifeTime is out of range"},
      {"too many alive", PspText({{"MaxQuantity", "10000"}, {"MinPartLifeTime", "100.5"}}),
       "PS.MaxPartLifeTime with the quantities keeps 1005000 particles alive (at most 1000000)"},
      {"float beyond floats", PspText({{"Acceleration", "1e300"}}), "PS.Acceleration must be a finite number"},
      {"fade time NaN", PspText({{"MaxAlphaFadeInTime", "0/0"}}), "PS.MaxAlphaFadeInTime must be a finite number"},
      {"vector part infinite", PspText({{"VelosityDirection_x", "-1/0"}}), "PS.VelosityDirection_x must be a finite"},
      {"colour part NaN", PspText({{"Color0_g", "0/0"}}), "PS.Color0_g must be a finite number"},
      {"size NaN", PspText({{"MaxParticleSizeCoeff", "0/0"}}), "PS.MaxParticleSizeCoeff must be a finite number"},
      {"syntax error", "PS = {", "bad.psp"},
      {"runtime error", "error('broken definition')", "broken definition"},
      {"no table PS", "PS = 3", "PS - не Lua-таблица."},
      {"no PS at all", "x = 1", "PS - не Lua-таблица."},
  };
  for (const ST_CASE& c : cases) {
    // A new Lua state per case keeps a PS table of an earlier case from standing in for a missing
    // one, which the last case depends on.
    CParticleTestEnv env;
    env.Add("bad.psp", c.text);
    env.Mount();
    CParticleSystem system("ps", nullptr, false);
    // Caught by hand instead of with EXPECT_THROW because the message text is checked as well as
    // the type.
    try {
      system.LoadFromFile("bad.psp");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CGameException& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("bad.psp"), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // The throw must not leave values on the Lua stack, whichever stage of the load failed.
    EXPECT_EQ(lua_gettop(env.L()), 0) << c.what;
    // The system stays usable: it still has a shape to emit from (or none, which emits at
    // the centre) and simulates without fault.
    system.Start(0, 0);
    system.Simulate(CParticleSystem::SF_EMIT | CParticleSystem::SF_MOVE);
  }
}

TEST(ParticleParams, QuantityAndLifetimeBoundsThemselvesAreAccepted) {
  CParticleTestEnv env;
  // All three limits are met exactly: 1000000.9 is cut to 1000000 before the check, -1 becomes 1
  // second, and 1000000 * 1 is the most particles that may be alive.
  env.Add("many.psp", PspText({{"MinQuantity", "1000000"},
                               {"MaxQuantity", "1000000.9"},
                               {"MinPartLifeTime", "-1"},
                               {"MaxPartLifeTime", "1"}}));
  // At the default 30 a second, 600 seconds keeps 18000 alive, far below that limit, so only the
  // lifetime bound is tried here.
  env.Add("long.psp", PspText({{"MinPartLifeTime", "-600"}, {"MaxPartLifeTime", "600"}}));
  env.Mount();
  CParticleSystem system("ps", nullptr, false);
  system.LoadFromFile("many.psp");
  EXPECT_EQ(system.m_MaxQuantity.Get(), CParticleSystem::MAX_QUANTITY);
  EXPECT_FLOAT_EQ(system.m_MinPartLifeTime.Get(), 1.0f);
  system.LoadFromFile("long.psp");
  EXPECT_FLOAT_EQ(system.m_MinPartLifeTime.Get(), CParticleSystem::MAX_LIFETIME_SECONDS);
}

TEST(ParticleParams, MissingDefinitionKeepsThePreviousParameters) {
  CParticleTestEnv env;
  env.Add("a.psp", PspText({{"Acceleration", "7"}}));
  env.Mount();
  CParticleSystem system("ps", nullptr, false);
  system.LoadFromFile("a.psp");
  // The inner catch checks the message and throws again, so the outer macro still sees the
  // exception and checks its type.
  EXPECT_THROW(
      {
        try {
          system.LoadFromFile("absent.psp");
        } catch (const CGameException& e) {
          EXPECT_NE(std::string(e.what()).find("Невозможно открыть файл - absent.psp"), std::string::npos);
          throw;
        }
      },
      CGameException);
  // The failed load must change nothing: both the value and the file name still come from a.psp.
  EXPECT_FLOAT_EQ(system.m_Acceleration.Get(), 7.0f);
  EXPECT_EQ(system.m_FileName.Get(), "a.psp");
}

TEST(ParticleParams, BoxFileMustHoldExactlyEightCorners) {
  struct ST_CASE {
    std::size_t size;  // 0: no box file
    bool refused;
    bool culling;
  };
  // Eight corners of three 4-byte floats make 96 bytes. 95 and 97 lie just either side, 192 is two
  // boxes and 12 a single corner.
  const ST_CASE cases[] = {{0, false, false}, {96, false, true}, {95, true, false},
                           {97, true, false}, {192, true, false}, {12, true, false}};
  for (const ST_CASE& c : cases) {
    CParticleTestEnv env;
    env.Add("a.psp", PspText());
    // Size 0 adds no file at all: a missing box is accepted and just leaves culling off, unlike a
    // box of the wrong size.
    if (c.size != 0) env.Add("a.psp.box", BoxBytes(c.size));
    env.Mount();
    CParticleSystem system("ps", nullptr, true);
    if (c.refused) {
      try {
        system.LoadFromFile("a.psp");
        ADD_FAILURE() << c.size << " bytes accepted";
      } catch (const CGameException& e) {
        // Looking for the full box name matters, since "a.psp" alone would also match a message
        // about the definition.
        EXPECT_NE(std::string(e.what()).find("a.psp.box"), std::string::npos) << e.what();
      }
    } else {
      system.LoadFromFile("a.psp");
    }
    // Checked after a refusal too: a box that failed to load must not leave culling switched on.
    EXPECT_EQ(system.IsBoxCulling(), c.culling) << c.size;
  }
  CParticleTestEnv env;
  env.Add("a.psp", PspText()).Add("a.psp.box", BoxBytes(96));
  env.Mount();
  CParticleSystem system("ps", nullptr, true);
  system.LoadFromFile("a.psp");
  EXPECT_FLOAT_EQ(system.GetBoxCorners()[0].x, -2.0f);
  EXPECT_FLOAT_EQ(system.GetBoxCorners()[0].y, 10.0f);
  // The z of corner 7 is the last float of the file, bytes 92 to 95, so this shows the data was
  // read to its end.
  EXPECT_FLOAT_EQ(system.GetBoxCorners()[7].z, -2.0f);
}
