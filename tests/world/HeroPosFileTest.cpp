// "Saves/heropos.sav": six numbers read the same under every locale; anything else is
// refused whole and changes nothing.
#include "world/HeroPosFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

// Exercises CHeroPosFile through Parse on text in memory and Read on paths in a temporary
// directory. Accepted text is compared field by field, in the order hero x, z, yaw, face, camera
// pitch, yaw. The locale test changes process-wide state, so it restores it before checking
// results.
TEST(HeroPosFileTest, SixNumbersInOrder) {
  CHeroPosFile pos;
  ASSERT_TRUE(pos.Parse("  12.5 -40\t270.25\n65535 -35.5 1e2\r\n"));
  EXPECT_FLOAT_EQ(pos.m_fHeroX, 12.5f);
  EXPECT_FLOAT_EQ(pos.m_fHeroZ, -40.0f);
  EXPECT_FLOAT_EQ(pos.m_fHeroYaw, 270.25f);
  EXPECT_EQ(pos.m_nFace, 65535);
  EXPECT_FLOAT_EQ(pos.m_fCameraPitch, -35.5f);
  EXPECT_FLOAT_EQ(pos.m_fCameraYaw, 100.0f);
}

TEST(HeroPosFileTest, HostileTextIsRefusedWithoutChanges) {
  const char* cases[] = {
      "",                          // empty
      "1 2 3 4 5",                 // five numbers
      "1 2 3 4 5 6 7",             // seven
      "1 2 3 4 5 x",               // not a number
      "1,5 2 3 4 5 6",             // a comma decimal
      "1.5x 2 3 4 5 6",            // glued text
      "nan 2 3 4 5 6",             // not finite
      "1 inf 3 4 5 6",
      "1 2 3 -1 5 6",              // face below 0
      "1 2 3 65536 5 6",           // face beyond 16 bits
      "1 2 3 4.5 5 6",             // face not whole
      "1 2 3 4 5 1e39",            // beyond a float
      "1e999999 2 3 4 5 6",        // out of range
  };
  for (const char* text : cases) {
    CHeroPosFile pos;
    // A marker no case contains: a parser that stored the first number before meeting a bad later
    // one would overwrite it.
    pos.m_fHeroX = 77.0f;
    EXPECT_FALSE(pos.Parse(text)) << text;
    EXPECT_EQ(pos.m_fHeroX, 77.0f) << text;
  }
  CHeroPosFile pos;
  // The explicit length 12 keeps the zero byte after the 11 characters; a plain literal would end
  // there and pass as six valid numbers.
  EXPECT_FALSE(pos.Parse(std::string("1 2 3 4 5 6\0", 12))) << "a zero byte after the numbers";
}

TEST(HeroPosFileTest, ReadsTheSameUnderACommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr)
    GTEST_SKIP() << "no comma locale installed";
  CHeroPosFile pos;
  const bool ok = pos.Parse("1.25 2 3 4 5 6");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(pos.m_fHeroX, 1.25f);
}

TEST(HeroPosFileTest, FileMissingTooLargeOrADirectoryIsRefused) {
  TempDir dir;
  CHeroPosFile pos;
  EXPECT_FALSE(pos.Read(dir.Dir() + "heropos.sav"));
  EXPECT_FALSE(pos.Read(dir.Dir()));
  {
    std::ofstream big(dir.Path() / "big.sav");
    // The numbers are valid and padded only with blanks, so the length, MAX_SIZE + 11, is what
    // must cause the refusal. The inner block closes the stream, flushing it before Read.
    big << "1 2 3 4 5 6" << std::string(CHeroPosFile::MAX_SIZE, ' ');
  }
  EXPECT_FALSE(pos.Read((dir.Path() / "big.sav").string()));
  {
    std::ofstream good(dir.Path() / "heropos.sav");
    good << "5 6 7 8 9 10\n";
  }
  ASSERT_TRUE(pos.Read(dir.Dir() + "heropos.sav"));
  EXPECT_EQ(pos.m_nFace, 8);
}
