// Memory sizes of image levels: computed without wrapping, and compared with the layer's cap.
// Sizes beyond what a test GL can allocate are checked as arithmetic only.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "platform/GLFormats.h"

namespace {

TEST(GLFormatsTest, LevelSizesOfHugeImagesDoNotWrapAndExceedTheCap) {
  const GLFormatInfo* argb = FindGLFormat(D3DFMT_A8R8G8B8);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(FormatPitch(*argb, 32768), std::size_t{131072});
  // 32768 x 32768 x 4 bytes is 4 GiB: a 32-bit size would be 0 and pass any cap.
  EXPECT_EQ(FormatLevelBytes(*argb, 32768, 32768), std::size_t{1} << 32);
  EXPECT_GT(FormatTextureBytes(*argb, 32768, 32768, 1), kMaxImageBytes);
  EXPECT_GT(FormatTextureBytes(*argb, 32768, 32768, FullChainLevels(32768, 32768)), kMaxImageBytes);
  // The cap itself is allowed; the levels below the top one count too.
  EXPECT_EQ(FormatTextureBytes(*argb, 16384, 16384, 1), kMaxImageBytes);
  EXPECT_EQ(FormatTextureBytes(*argb, 16, 16, 3), std::size_t{(256 + 64 + 16) * 4});
  // Beyond what std::size_t holds the size saturates instead of wrapping.
  constexpr UINT kHuge = std::numeric_limits<UINT>::max();
  EXPECT_EQ(FormatLevelBytes(*argb, kHuge, kHuge), std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(FormatTextureBytes(*argb, kHuge, kHuge, 2), std::numeric_limits<std::size_t>::max());
}

TEST(GLFormatsTest, BlockRowsOfTheLargestHeightDoNotWrap) {
  // A DXT1-like layout (4x4 blocks of 8 bytes); FindGLFormat gives DXT formats only with a
  // context that has S3TC.
  GLFormatInfo blocks;
  blocks.compressed = true;
  blocks.blockBytes = 8;
  constexpr UINT kHuge = std::numeric_limits<UINT>::max();
  EXPECT_EQ(FormatRows(blocks, 5), 2u);
  EXPECT_EQ(FormatRows(blocks, kHuge), kHuge / 4 + 1);
  EXPECT_EQ(FormatPitch(blocks, kHuge), (std::size_t{kHuge} / 4 + 1) * 8);
  EXPECT_EQ(FormatLevelBytes(blocks, 8, 8), std::size_t{32});
}

}  // namespace
