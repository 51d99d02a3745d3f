// The bit rows and bit maps in their file form: round trips, the stored byte count that the
// bit count overrides, and hostile files refused (rows of another length, streams that end
// early, counts far beyond the bytes there are).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "core/GameException.h"
#include "terrain/BitSetArray.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"

namespace {

// Builds bit arrays from a seeded generator, sends them through a stream and through a file, and
// compares every bit that comes back. The random filler and the comparer serve the round trips,
// while the later tests write single rows or put raw bytes together by hand to fix the layout.
// Each row carries its own byte count and bit count after the array's header. A missing file makes
// loading return false, but a malformed one throws and leaves the array empty.
CBitSetArray BitSetRandomArray(std::uint32_t bits, std::uint32_t rows, unsigned seed) {
  std::mt19937 random(seed);
  CBitSetArray array;
  array.Resize(bits, rows);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < bits; ++c) array.Set(c, r, (random() & 1) != 0);
  return array;
}

// The sizes are compared first, so the loops index both arrays within the same bounds. A failed
// ASSERT leaves only this function: the calling test goes on with its next statement.
void BitSetExpectEqual(const CBitSetArray& a, const CBitSetArray& b) {
  ASSERT_EQ(a.GetBitCount(), b.GetBitCount());
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (std::uint32_t r = 0; r < a.GetCount(); ++r)
    for (std::uint32_t c = 0; c < a.GetBitCount(); ++c) ASSERT_EQ(a.Test(c, r), b.Test(c, r)) << c << ", " << r;
}

}  // namespace

TEST(BitSetTest, ArrayRoundTripsThroughStreamAndFile) {
  // The widths lie around the byte borders: 0 stores no row bytes, 7 and 8 store one, 9 stores
  // two, and 61 leaves the last byte partly used.
  for (const std::uint32_t bits : {0u, 1u, 7u, 8u, 9u, 61u}) {
    const CBitSetArray original = BitSetRandomArray(bits, 5, bits);
    std::stringstream bytes;
    ASSERT_TRUE(original.Write(bytes));
    // Eight bytes of array header, then for each of the 5 rows eight bytes of row header and the
    // bits rounded up to whole bytes. For 9 bits that is 8 + 5 * (8 + 2) = 58.
    EXPECT_EQ(bytes.str().size(), 8 + 5 * (8 + (bits + 7) / 8));
    CBitSetArray read;
    ASSERT_TRUE(read.Read(bytes));
    BitSetExpectEqual(original, read);
  }
  CFileSystemEnv files;
  const CBitSetArray original = BitSetRandomArray(45, 30, 3);
  const std::string path = files.Dir() + "Map.dat";
  ASSERT_TRUE(original.Save(path));
  CBitSetArray loaded;
  ASSERT_TRUE(loaded.Load(path));
  BitSetExpectEqual(original, loaded);
  EXPECT_FALSE(loaded.Load(files.Dir() + "Missing.dat"));
  EXPECT_FALSE(original.Save(files.Dir() + "no/such/folder/Map.dat"));

  // A link planted at the name is replaced, not written through.
  const std::string outside = files.WriteFile("Outside.dat", "keep");
  std::filesystem::remove(path);
  std::filesystem::create_symlink(outside, path);
  ASSERT_TRUE(original.Save(path));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadWholeFile(outside), "keep");
  ASSERT_TRUE(loaded.Load(path));
  BitSetExpectEqual(original, loaded);
}

TEST(BitSetTest, SingleRowRoundTripsAndTakesItsByteCountFromTheBits) {
  CBitSet row;
  row.Resize(12);
  row.Set(0, true);
  row.Set(11, true);
  row.Set(12, true);  // past the end: nothing
  std::stringstream bytes;
  ASSERT_TRUE(row.Write(bytes));
  CBitSet read;
  ASSERT_TRUE(read.Read(bytes));
  EXPECT_TRUE(read.Test(0) && read.Test(11) && !read.Test(5) && !read.Test(12));
  EXPECT_EQ(read.GetByteCount(), 2u);

  // A stored byte count of 99 for 10 bits: two bytes are read, the next row follows them.
  CTerrainTestBytes file;
  // The array header gives 10 bits and 2 rows. Bits count from the lowest of each byte, so 01 02
  // sets bits 0 and 9, and FF 03 sets all ten. Had the first row taken 99 bytes, the second could
  // not be read.
  file.U32(10).U32(2);
  file.U32(99).U32(10);
  file.Str() += std::string("\x01\x02", 2);
  file.U32(0).U32(10);
  file.Str() += std::string("\xFF\x03", 2);
  std::istringstream in(file.Str());
  CBitSetArray array;
  ASSERT_TRUE(array.Read(in));
  EXPECT_EQ(array.GetRow(0).GetByteCount(), 2u);
  EXPECT_TRUE(array.Test(0, 0) && array.Test(9, 0) && !array.Test(8, 0));
  EXPECT_TRUE(array.Test(0, 1) && array.Test(9, 1));
}

TEST(BitSetTest, HostileFilesAreRefusedNamingThem) {
  // Two little numbers in a row serve as the array header (bits, rows), and in one case also as a
  // row header, where header(2, 9) means 2 bytes and 9 bits.
  const auto header = [](std::uint32_t bits, std::uint32_t rows) {
    CTerrainTestBytes b;
    b.U32(bits).U32(rows);
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut short", header(8, 1).Str().substr(0, 6)},
      {"row of another length", header(16, 1).U32(1).U32(8).Str() + "\x01"},
      {"short row among full ones", header(16, 2).U32(2).U32(16).Str() + "ab" + header(2, 9).Str() + "\x01"},
      {"row bytes missing", header(16, 1).U32(2).U32(16).Str() + "a"},
      {"huge row count", header(8, 0xFFFFFFFFu).U32(1).U32(8).Str() + "a"},
      {"huge bit count", header(0xFFFFFFFFu, 1).U32(0x20000000u).U32(0xFFFFFFFFu).Str() + "abc"},
      {"bytes after the last row", header(8, 1).U32(1).U32(8).Str() + "ab"},
  };
  CFileSystemEnv files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = files.WriteFile("Hostile.dat", c.bytes);
    CBitSetArray array;
    // The array starts with content, so the checks after the catch show that a refused load drops
    // the old rows too.
    array.Resize(3, 3);
    try {
      array.Load(path);
      ADD_FAILURE() << "accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find("Hostile.dat"), std::string::npos) << e.what();
    }
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_FALSE(array.Test(0, 0));
  }
}
