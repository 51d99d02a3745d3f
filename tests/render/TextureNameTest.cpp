// Texture names: lower-casing, the appended ".dds", frame sets and videos, and frame-set
// names that do not follow the pattern.
#include "render/TextureName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameException.h"

TEST(TextureNameTest, ImagesAndVideos) {
  struct Case {
    const char* name;
    E_TEXTURE_KIND kind;
    const char* handleName;
    const char* file;
  };
  const Case cases[] = {
      {"Grass", TK_IMAGE, "grass", "grass.dds"},
      {"grass.dds", TK_IMAGE, "grass.dds", "grass.dds"},
      {"GUI/Button.TGA", TK_IMAGE, "gui/button.tga", "gui/button.tga"},
      {"ab", TK_IMAGE, "ab", "ab.dds"},            // shorter than 4 characters
      {"x.png_old", TK_IMAGE, "x.png_old", "x.png_old.dds"},  // only the fourth character from the end counts
      {"\xC4\xE5\xF0\xE5\xE2\xEE", TK_IMAGE, "\xE4\xE5\xF0\xE5\xE2\xEE", "\xE4\xE5\xF0\xE5\xE2\xEE.dds"},  // 1251
      {"Intro.BIK", TK_VIDEO, "intro.bik", "intro.bik"},
      // A file on disk by its path: the handle is named as any other, the file keeps its case.
      {"/Game/Saves/game1.bmp", TK_IMAGE, "/game/saves/game1.bmp", "/Game/Saves/game1.bmp"},
      {"/Game/Saves/Picture", TK_IMAGE, "/game/saves/picture", "/Game/Saves/Picture.dds"},
  };
  for (const Case& c : cases) {
    const ST_TEXTURE_NAME n = ParseTextureName(c.name);
    EXPECT_EQ(n.m_eKind, c.kind) << c.name;
    EXPECT_EQ(n.m_sName, c.handleName);
    ASSERT_EQ(n.m_Files.size(), 1u) << c.name;
    EXPECT_EQ(n.m_Files[0], c.file);
  }
  // A long name is kept whole (no fixed buffer).
  const std::string longName(400, 'q');
  EXPECT_EQ(ParseTextureName(longName).m_Files[0], longName + ".dds");
}

TEST(TextureNameTest, FrameSets) {
  ST_TEXTURE_NAME n = ParseTextureName("a_4_2_Fire.tga");
  EXPECT_EQ(n.m_eKind, TK_FRAMES);
  EXPECT_EQ(n.m_sName, "a_4_2_fire.tga");
  EXPECT_EQ(n.m_Files, (std::vector<std::string>{"fire000.tga", "fire001.tga", "fire002.tga", "fire003.tga"}));
  EXPECT_FLOAT_EQ(n.m_fFrameMs, 16.666666f);

  n = ParseTextureName("a_3_1_smoke");
  EXPECT_EQ(n.m_Files, (std::vector<std::string>{"smoke000.dds", "smoke001.dds", "smoke002.dds"}));
  EXPECT_FLOAT_EQ(n.m_fFrameMs, 33.333332f);

  n = ParseTextureName("a_2_0.5_fx/glow.dds");
  EXPECT_EQ(n.m_Files, (std::vector<std::string>{"fx/glow000.dds", "fx/glow001.dds"}));
  EXPECT_FLOAT_EQ(n.m_fFrameMs, 66.666664f);

  // The fastest frame set: a thousand frames per second.
  n = ParseTextureName("a_2_33.333332_f");
  EXPECT_FLOAT_EQ(n.m_fFrameMs, MIN_TEXTURE_FRAME_MS);
  EXPECT_EQ(n.m_Files.size(), 2u);
  // A very slow one is kept: a long but finite frame.
  EXPECT_FLOAT_EQ(ParseTextureName("a_2_0.001_f").m_fFrameMs, 33333.332f);

  // More than 999 frames: the number simply grows.
  n = ParseTextureName("a_1001_1_f");
  EXPECT_EQ(n.m_Files.back(), "f1000.dds");
}

TEST(TextureNameTest, MalformedFrameSetsAreClearErrors) {
  for (const char* bad : {"a_0_1_fire", "a_-3_1_fire", "a_x_1_fire", "a_3_0_fire", "a_3_-1_fire", "a_3_nan_fire",
                          "a_3_1_", "a_3", "a_grass.dds", "a_99999_1_f",
                          // Speeds whose frame time no update loop can step through, or an
                          // endless frame.
                          "a_2_1e9_fire.tga", "a_2_33.4_fire", "a_2_0x1p40_fire", "a_2_inf_fire", "a_2_-inf_fire",
                          "a_2_infinity_fire", "a_2_1e99_fire", "a_2_1e-40_fire", "a_2_-0_fire", "a_2_-nan_fire"}) {
    try {
      ParseTextureName(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(e.find(bad), std::string::npos) << e;
    }
  }
}
