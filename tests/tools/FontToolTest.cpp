// corvanex-font as a program: hostile command lines end with a message and a non-zero exit,
// and the ring it draws round every glyph leaves the letters as they are and darkens only
// the pixels beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The 0xAARRGGBB pixels of an uncompressed 32-bit DDS the tool wrote; empty when it is not one.
std::vector<std::uint32_t> ReadDds32(const std::string& bytes) {
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
  };
  if (bytes.size() < 128 || bytes.compare(0, 4, "DDS ") != 0) return {};
  const std::size_t height = u32(12), width = u32(16);
  if (width == 0 || height == 0 || bytes.size() != 128 + width * height * 4) return {};
  std::vector<std::uint32_t> pixels(width * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = u32(128 + i * 4);
  return pixels;
}

}  // namespace

TEST(FontTool, HostileCommandLinesEndWithAMessage) {
  const TempDir dir;
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"no name", {"font", kFontFile, dir.Dir()}, "font needs"},
      {"an option without its value", {"font", kFontFile, dir.Dir(), "F", "--outline"}, "font needs"},
      {"an unknown option", {"font", kFontFile, dir.Dir(), "F", "--bold", "1"}, "unknown or repeated option --bold"},
      {"a repeated option", {"font", kFontFile, dir.Dir(), "F", "--outline", "1", "--outline", "2"},
       "unknown or repeated option --outline"},
      {"a wide outline", {"font", kFontFile, dir.Dir(), "F", "--outline", "5"}, "--outline takes 0 to 4"},
      {"a negative outline", {"font", kFontFile, dir.Dir(), "F", "--outline", "-1"}, "--outline takes 0 to 4"},
      {"a tiny size", {"font", kFontFile, dir.Dir(), "F", "--pixels", "3"}, "--pixels takes 4 to 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SToolRun run = RunTool(dir, "corvanex-font", c.args);
    EXPECT_EQ(run.m_nExitCode, 2);
    EXPECT_NE(run.m_sError.find(c.error), std::string::npos) << run.m_sError;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "F.dds"));
  }
}

TEST(FontTool, TheOutlineDarkensOnlyThePixelsBesideTheLetters) {
  if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "no " << kFontFile;
  const TempDir dir;
  std::vector<std::uint32_t> pictures[2];
  for (int outline : {0, 1}) {
    std::vector<std::string> args = {"font", kFontFile, dir.Dir(), outline ? "Ringed" : "Plain", "--pixels", "28"};
    if (outline) args.insert(args.end(), {"--outline", "2"});
    const SToolRun run = RunTool(dir, "corvanex-font", args);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
    pictures[outline] = ReadDds32(ReadWholeFile(dir.Path() / (outline ? "Ringed.dds" : "Plain.dds")));
  }
  ASSERT_FALSE(pictures[0].empty());
  ASSERT_EQ(pictures[0].size(), pictures[1].size()) << "the outline moved the glyphs";
  EXPECT_EQ(ReadWholeFile(dir.Path() / "Plain.dat"), ReadWholeFile(dir.Path() / "Ringed.dat"));
  int ringed = 0;
  for (std::size_t i = 0; i < pictures[0].size(); ++i) {
    const std::uint32_t plain = pictures[0][i], ring = pictures[1][i];
    // Every plain pixel is white with the letter's cover as its alpha.
    ASSERT_EQ(plain & 0xFFFFFFu, 0xFFFFFFu);
    if (plain >> 24 == 255) {
      EXPECT_EQ(ring, plain) << "a letter pixel changed at " << i;
    } else if (plain >> 24 == 0 && ring >> 24 == 255) {
      // Beside a letter: opaque black.
      EXPECT_EQ(ring & 0xFFFFFFu, 0u) << i;
      ++ringed;
    }
    // Never lighter or more transparent than the letter alone.
    EXPECT_GE(ring >> 24, plain >> 24) << i;
  }
  EXPECT_GT(ringed, 1000) << "no ring round the glyphs";
}
