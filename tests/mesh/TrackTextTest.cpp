/*
 * Checks the track text parser through a helper that fixes the file name: well-formed texts for
 * axis order, scale and emptiness, broken ones for an exception carrying that name.
 */
#include "mesh/TrackText.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/GameException.h"

namespace {
std::vector<D3DXVECTOR3> Parse(const char* text, float scale) {
  return ParseTrackText(text, std::strlen(text), scale, "walk.trk");
}
}  // namespace

TEST(TrackText, PointsAreWrittenXZYAndScaled) {
  // The leading 2 is the point count; 10 20 30 times 0.05 gives x 0.5, z 1.0 and y 1.5.
  auto points = Parse("2 10 20 30\n40 50 60", 0.05f);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].x, 0.5f);
  EXPECT_FLOAT_EQ(points[0].y, 1.5f);
  EXPECT_FLOAT_EQ(points[0].z, 1.0f);
  EXPECT_FLOAT_EQ(points[1].x, 2.0f);
  EXPECT_FLOAT_EQ(points[1].y, 3.0f);
  EXPECT_FLOAT_EQ(points[1].z, 2.5f);
  auto one = Parse("1 10 20 30", 0.1f);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].y, 3.0f);
  EXPECT_TRUE(Parse("", 1.0f).empty());
}

TEST(TrackText, MalformedTextsAreRefusedNamingTheFile) {
  for (const char* text : {"3 1 2 3", "1.5 0 0 0", "-1", "2 1 2 x 4 5 6", "99999999999 0 0 0", "1 1 2 nan"}) {
    try {
      Parse(text, 1.0f);
      // Reached only when the parser accepts the text.
      ADD_FAILURE() << text;
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find("walk.trk"), std::string::npos) << text;
    }
  }
}
