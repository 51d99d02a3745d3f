// The lines of a talk on the world map stand inside the letterbox's bottom bar, as drawn: the
// first line of the talk, the answers below it, from the bar's top edge down to the screen's
// bottom, each with the dialog picture's margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/RenderString.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "world/Talker.h"

namespace {

struct ST_INK_ROWS {
  int top = -1;
  int bottom = -1;
};

// The first and last rows, from `fromRow` down and `fromColumn` right, in which a bright
// pixel of one picture is not in the other: the ink of the lines one of them shows. The
// letterbox under the lines is dark; the map above it moves from frame to frame.
ST_INK_ROWS InkRows(const std::vector<std::uint32_t>& with, const std::vector<std::uint32_t>& without, int width,
                    int fromRow, int fromColumn) {
  ST_INK_ROWS rows;
  const int height = static_cast<int>(with.size()) / width;
  for (int y = std::max(fromRow, 0); y < height; ++y)
    for (int x = std::max(fromColumn, 0); x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const int brightness = Channel(with[i], 0) + Channel(with[i], 8) + Channel(with[i], 16);
      if (brightness < 360 || NearColour(with[i], without[i], 60)) continue;
      if (rows.top < 0) rows.top = y;
      rows.bottom = y;
      break;
    }
  return rows;
}

}  // namespace

TEST(TalkBar, TheFirstLineAndTheAnswersStandInsideTheBar) {
  for (const int height : {600, 768}) {
    SCOPED_TRACE(height);
    ST_ENGINE_RUN run = WorldRunHeroStanding();
    run.width = height * 4 / 3;
    run.height = height;
    CEngineHarness game(run);
    game.Start();
    ASSERT_TRUE(game.RunFrames(6));
    CTalker* talker = CTalker::Get();
    ASSERT_NE(talker, nullptr);
    // The bar covers the bottom 100 of the 800 x 600 units; the lines keep the dialog
    // picture's margin from its edges.
    const float unit = static_cast<float>(height) / 600.0f;
    const int barTop = static_cast<int>(500.0f * unit);
    const int margin = static_cast<int>(CTalker::PICTURE_MARGIN * unit);
    const auto inkOfLines = [&] {
      EXPECT_TRUE(game.Step());
      const std::vector<std::uint32_t> with = game.BackBuffer();
      for (const auto& line : talker->GetLines()) line->Hide();
      EXPECT_TRUE(game.Step());
      const std::vector<std::uint32_t> without = game.BackBuffer();
      for (const auto& line : talker->GetLines()) line->Show();
      // From well above the bar, right of the dialog picture.
      const int left = static_cast<int>(talker->GetLines().front()->m_vPosition.x * unit) - 2;
      return InkRows(with, without, run.width, barTop - static_cast<int>(40.0f * unit), left);
    };

    game.LuaRun("Dialog:Begin('Brenna')");
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60));
    const ST_INK_ROWS first = inkOfLines();
    ASSERT_GE(first.top, 0) << "the first line draws nothing";
    EXPECT_GE(first.top, barTop + margin) << "the first line rises above the bar";
    EXPECT_LE(first.bottom, height - margin);

    for (int press = 0; press < 10 && talker->GetState() != CTalker::TS_CHOICE; ++press) {
      ASSERT_TRUE(game.PressKey("Space"));
      ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() != CTalker::TS_OPENING; }, 60));
    }
    ASSERT_EQ(talker->GetState(), CTalker::TS_CHOICE) << "no answers were offered";
    const ST_INK_ROWS answers = inkOfLines();
    ASSERT_GE(answers.top, 0) << "the answers draw nothing";
    EXPECT_GE(answers.top, barTop + margin) << "the answers rise above the bar";
    EXPECT_LE(answers.bottom, height - margin) << "the answers run off the bottom";
  }
}
