// corvanex-vegetation and corvanex-watergen as programs: hostile command lines end with a
// message on standard error and a non-zero exit, never an abort or a wait without end, and
// a link planted under an output name is replaced, never written through; the grass leaves
// the description's clearings bare; the map picture shows the water, the land and the
// forests of the height map and outlines it is given.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so a tool started next finds
// the whole text. Binary mode keeps control bytes, such as those of the precompiled script,
// unchanged.
void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// False for a symbolic link even when it leads to a regular file, because symlink_status does not
// follow it. The tests use this to tell a replaced link from one that was written through.
bool IsPlainFile(const std::filesystem::path& path) {
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
}

// The height map of the small test continent, made by corvanex-terrain in dir/terrain.
std::string MakeHeightMap(const TempDir& dir) {
  WriteText(dir.Path() / "Tiny.txt", kTerrainToolDescription);
  const SToolRun run = RunTool(dir, "corvanex-terrain", {(dir.Path() / "Tiny.txt").string(), dir.Dir() + "terrain"});
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns a string. After a failed run the caller still gets the path, and its own
  // checks then fail as well.
  EXPECT_EQ(run.m_nExitCode, 0) << run.m_sError;
  return dir.Dir() + "terrain/Tiny_1_HeightMap.nmph";
}

}  // namespace

TEST(VegetationTool, HostileCommandLinesEndWithAMessage) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  const std::string fifo = dir.Dir() + "fifo";
  // Nothing ever writes to this pipe, so a tool that simply opened it for reading would block, and
  // the test with it, since RunTool waits for the tool to end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The grass command takes the height map's path without its extension, so this pipe is reached
  // by passing dir/pipe.
  ASSERT_EQ(mkfifo((dir.Dir() + "pipe.nmph").c_str(), 0600), 0);
  // The file that two of the scripts below try to create, one through a shell command and one
  // through io.open. It must still be absent after all the runs.
  const std::string made = dir.Dir() + "made";
  // Writes an input and returns its path, so that a case can make its file in place. All of the
  // files exist before the first run, as the whole table is built ahead of the loop.
  const auto script = [&](const std::string& name, const std::string& text) {
    WriteText(dir.Path() / name, text);
    return dir.Dir() + name;
  };
  // A harmless script, which leaves the pipe given as the height map as the only bad input of its
  // case.
  const std::string good = script("good.lua", "x = 1");
  const std::string base = heightMap.substr(0, heightMap.size() - std::string(".nmph").size());
  // Each case pairs the arguments with a fragment of the message expected on standard error. The
  // precompiled script is just the escape character and "Lua" that open a Lua binary chunk, plus
  // one byte; the refusal has to come from that start, as no chunk follows.
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"grass without a height map", {"grass", dir.Dir() + "absent", dir.Dir()}, "no height map"},
      {"grass from a pipe", {"grass", dir.Dir() + "pipe", dir.Dir()}, "no height map"},
      {"grass with a missing description", {"grass", base, dir.Dir(), dir.Dir() + "absent.txt"}, "not a description file"},
      {"grass with a description from a pipe", {"grass", base, dir.Dir(), fifo}, "not a description file"},
      {"grass with a broken description", {"grass", base, dir.Dir(), script("broken.txt", "clearing 1 2\n")},
       "expects 3 values"},
      {"grass with a description of a huge clearing",
       {"grass", base, dir.Dir(), script("huge.txt", std::string(kTerrainToolDescription) + "clearing 0 0 1e30\n")},
       "not a number in range"},
      {"forest script from a pipe", {"forest", fifo, heightMap, dir.Dir(), dir.Dir()}, "cannot read the script"},
      {"forest script that never ends", {"forest", script("loop.lua", "while true do end"), heightMap, dir.Dir(), dir.Dir()},
       "ran too long"},
      {"forest script that runs a program",
       {"forest", script("exec.lua", "os.execute('touch " + made + "')"), heightMap, dir.Dir(), dir.Dir()},
       "os.execute: not available"},
      {"forest script that writes a file",
       {"forest", script("write.lua", "io.open('" + made + "', 'w')"), heightMap, dir.Dir(), dir.Dir()},
       "io.open for writing: not available"},
      {"forest script with an error", {"forest", script("error.lua", "error('broken')"), heightMap, dir.Dir(), dir.Dir()},
       "broken"},
      {"forest script precompiled", {"forest", script("compiled.lua", "\x1bLua\x51"), heightMap, dir.Dir(), dir.Dir()},
       "precompiled chunk"},
      {"forest height map from a pipe", {"forest", good, fifo, dir.Dir(), dir.Dir()}, "cannot read the height map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SToolRun run = RunTool(dir, "corvanex-vegetation", c.args);
    // Exactly 1, not merely non-zero: a tool ended by a signal shows up as -1 or as a shell status
    // above 128, so an abort fails here even if a message was printed first.
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_NE(run.m_sError.find(c.error), std::string::npos) << run.m_sError;
    // The message belongs on standard error alone; the next check fails if it is printed to
    // standard output as well.
    EXPECT_EQ(run.m_sOut.find(c.error), std::string::npos) << run.m_sOut;
  }
  EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(VegetationTool, LinksUnderOutputNamesAreReplacedNotWrittenThrough) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  const std::filesystem::path out = dir.Path() / "out", outside = dir.Path() / "outside.txt";
  std::filesystem::create_directories(out);
  WriteText(outside, "outside");
  // The names cover two programs: corvanex-watergen is handed the full path of Water.gdl, while
  // the grass command gets only the folder and chooses its file names itself. A link left by
  // either program fails the last loop.
  const char* const outputs[] = {"maskContinent1GrassPresence.bmp", "NodeGrass1.dds", "NodeGrass1Nodes.dat",
                                 "Continent1GrassMap.dat", "Water.gdl"};
  for (const char* name : outputs) std::filesystem::create_symlink(outside, out / name);
  const std::string base = heightMap.substr(0, heightMap.size() - std::string(".nmph").size());
  const SToolRun grass = RunTool(dir, "corvanex-vegetation", {"grass", base, out.string()});
  EXPECT_EQ(grass.m_nExitCode, 0) << grass.m_sError;
  const SToolRun water = RunTool(dir, "corvanex-watergen", {(out / "Water.gdl").string()});
  EXPECT_EQ(water.m_nExitCode, 0) << water.m_sError;
  EXPECT_EQ(ReadWholeFile(outside), "outside");
  for (const char* name : outputs) EXPECT_TRUE(IsPlainFile(out / name)) << name;
}

namespace {

// The pixels of a 24-bit BMP the tool wrote (top row first), with its width; empty when the
// file is not one.
std::vector<std::uint32_t> ReadBmp24(const std::string& bytes, unsigned* width) {
  // Puts count bytes together, lowest first. The cast to unsigned char matters where char is
  // signed: a byte such as 0xFF would otherwise be negative, which the braces do not accept as an
  // unsigned value.
  const auto le = [&](std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
  };
  const auto u32 = [&](std::size_t at) { return le(at, 4); };
  // The size is tested first, so the header bytes read here and below are present. 54 is the
  // 14-byte file header plus the 40-byte information header.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) return {};
  // Rows of a BMP are padded to a multiple of four bytes: 10 pixels take 30 bytes, and (30 + 3) /
  // 4 * 4 gives 32. A huge width may wrap in this sum, but the next line refuses it by the width
  // itself.
  const std::uint32_t w = u32(18), h = u32(22), offset = u32(10), row = (w * 3 + 3) / 4 * 4;
  // The limit of 4096 also refuses a BMP stored top row first, whose negative height reads as a
  // huge unsigned number. The loop below counts on rows stored bottom first.
  if (w == 0 || w > 4096 || h == 0 || h > 4096 || bytes.size() < offset + std::size_t{row} * h) return {};
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // The file starts with the bottom row, so picture row y is stored row h - 1 - y. Its three
      // bytes are blue, green and red, which le turns into 0xRRGGBB.
      const std::size_t at = offset + std::size_t{h - 1 - y} * row + std::size_t{x} * 3;
      pixels[std::size_t{y} * w + x] = le(at, 3);
    }
  *width = w;
  return pixels;
}

}  // namespace

TEST(VegetationTool, GrassLeavesTheDescriptionsClearingsBare) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  const std::string base = heightMap.substr(0, heightMap.size() - std::string(".nmph").size());
  // The test continent's meadow east of its coast, with and without a clearing over its
  // south-east quarter (mask pixels of 20 x 20 units, the top row the continent's north).
  WriteText(dir.Path() / "Cleared.txt", std::string(kTerrainToolDescription) + "clearing 50 -50 40\n");
  // Index 0 is the mask made without a description, index 1 the one made with the clearing.
  // Nothing else differs between the two runs, so any difference between the masks comes from the
  // clearing.
  std::vector<std::uint32_t> masks[2];
  unsigned width = 0;
  for (int cleared : {0, 1}) {
    const std::filesystem::path out = dir.Path() / (cleared ? "cleared" : "plain");
    std::filesystem::create_directories(out);
    std::vector<std::string> args = {"grass", base, out.string()};
    if (cleared) args.push_back((dir.Path() / "Cleared.txt").string());
    const SToolRun run = RunTool(dir, "corvanex-vegetation", args);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
    masks[cleared] = ReadBmp24(ReadWholeFile(out / "maskContinent1GrassPresence.bmp"), &width);
    // 200 units in pixels of 20 make 10 x 10 = 100 pixels. Stopping on any other size, including
    // the empty result for an unreadable file, keeps the indexing below in bounds.
    ASSERT_EQ(masks[cleared].size(), 100u);
  }
  int grassInside = 0;
  for (unsigned row = 0; row < 10; ++row)
    for (unsigned col = 0; col < 10; ++col) {
      // The middle of the pixel decides on which side of the clearing's edge it lies. Column 7
      // gives -100 + 20 x 7.5 = 50 and row 7 gives z = 100 - 150 = -50, the centre of the
      // clearing.
      const float x = -100.0f + 20.0f * (static_cast<float>(col) + 0.5f);
      const float z = 100.0f - 20.0f * (static_cast<float>(row) + 0.5f);
      const std::size_t at = std::size_t{row} * width + col;
      // A centre exactly 40 units away counts as outside: in row 7, column 5 lies at x = 10, so
      // its pixel must be the same in both masks.
      if (std::hypot(x - 50.0f, z + 50.0f) < 40.0f) {
        grassInside += masks[0][at] != 0;
        EXPECT_EQ(masks[1][at], 0u) << "grass in the clearing at " << x << ", " << z;
      } else {
        EXPECT_EQ(masks[1][at], masks[0][at]) << "the grass changed outside the clearing at " << x << ", " << z;
      }
    }
  // Without grass there in the plain mask, the checks inside the clearing would pass even if the
  // tool ignored the description.
  EXPECT_GT(grassInside, 0) << "the test's clearing lies where no grass grows anyway";
}

namespace {

// A square forest outline from (x0, z0) to (x1, z1).
std::string SquareOutline(float x0, float z0, float x1, float z1) {
  // The four corners go round the square, each as x, height, z. The two triangles after them,
  // written as number and three corner indices, share the diagonal from corner 0 to corner 2 and
  // so cover the square once.
  return "4\n" + std::to_string(x0) + ", 0.0, " + std::to_string(z0) + ",\n" + std::to_string(x1) + ", 0.0, " +
         std::to_string(z0) + ",\n" + std::to_string(x1) + ", 0.0, " + std::to_string(z1) + ",\n" +
         std::to_string(x0) + ", 0.0, " + std::to_string(z1) + ",\ntriangles\n2\n-\n0;0;1;2\n1;0;2;3\n";
}

// The pixels of a 32-bit TGA the tool wrote (top row first), with its width; empty when the
// file is not one.
std::vector<std::uint32_t> ReadTga(const std::string& bytes, unsigned* width) {
  // Only uncompressed true-colour pictures (type 2) of 32 bits a pixel are read. The size check
  // comes first so that the 18-byte header is there to look at.
  if (bytes.size() < 18 || bytes[2] != 2 || static_cast<unsigned char>(bytes[16]) != 32) return {};
  const unsigned w = static_cast<unsigned char>(bytes[12]) | static_cast<unsigned char>(bytes[13]) << 8;
  const unsigned h = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
  // The size must match exactly, so a file with anything besides the header and the pixels, such
  // as an identification field or a footer, is refused too.
  if (bytes.size() != 18 + std::size_t{w} * h * 4) return {};
  // This bit of the descriptor says that the top row is stored first; without it a TGA starts at
  // the bottom, and the loop turns the rows over.
  const bool topFirst = (bytes[17] & 0x20) != 0;
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const std::size_t at = 18 + (std::size_t{topFirst ? y : h - 1 - y} * w + x) * 4;
      std::uint32_t c = 0;
      // The bytes come as blue, green, red and alpha, so the value is 0xAARRGGBB, the layout that
      // Red, Green and Blue take apart.
      for (int i = 0; i < 4; ++i) c |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
      pixels[std::size_t{y} * w + x] = c;
    }
  *width = w;
  return pixels;
}

// The channels are returned as int, so the tests of colour can add margins to them and compare
// without any unsigned arithmetic. Alpha is masked away.
int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

}  // namespace

// The small continent (200 x 200 units from (-100, -100), the sea west of x = -60, a lake
// at (-20, 40)) with one square forest: the picture covers the continent north up, water
// blue where the ground lies under the water line, the forest dark green, the rest land.
TEST(VegetationTool, MapPictureShowsWaterLandAndForestWhereTheHeightMapHasThem) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  // A square of 40 units in the south-east corner with its centre at (75, -75), the point looked
  // up as the forest below.
  WriteText(dir.Path() / "Square.dat", SquareOutline(55.0f, -95.0f, 95.0f, -55.0f));
  const std::string out = dir.Dir() + "map.tga";
  const SToolRun run = RunTool(dir, "corvanex-vegetation", {"map", heightMap, out, dir.Dir() + "Square.dat"});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  unsigned width = 0;
  const std::vector<std::uint32_t> pixels = ReadTga(ReadWholeFile(out), &width);
  // The lookup below has 512 built into it and does no bounds check, so both sizes must hold
  // before it is used.
  ASSERT_EQ(width, 512u);
  ASSERT_EQ(pixels.size(), 512u * 512u);
  // The pixel showing the world's (x, z).
  const auto at = [&](float x, float z) {
    const auto col = static_cast<std::size_t>((x + 100.0f) / 200.0f * 512.0f);
    const auto row = static_cast<std::size_t>((100.0f - z) / 200.0f * 512.0f);
    return pixels[row * width + col];
  };
  // The three tests compare channels with each other instead of exact colours, which leaves room
  // for shading. Water and land exclude each other, as blue cannot be both above and below green,
  // but a forest colour can also pass as land.
  const auto water = [](std::uint32_t c) { return Blue(c) > Green(c) && Blue(c) > Red(c) + 30; };
  const auto forest = [](std::uint32_t c) { return Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 20 && Green(c) < 140; };
  const auto land = [](std::uint32_t c) { return Blue(c) < Green(c) && Blue(c) < Red(c); };
  // The unary plus turns each lambda into a plain function pointer, which works only as long as
  // the lambdas capture nothing.
  const struct {
    float x, z;
    const char* what;
    bool (*is)(std::uint32_t);
  } places[] = {{-95.0f, 0.0f, "the sea", +water},     {-90.0f, 90.0f, "the sea", +water},
                {-20.0f, 40.0f, "the lake", +water},   {75.0f, -75.0f, "the forest", +forest},
                {30.0f, 30.0f, "the hill", +land},      {20.0f, -40.0f, "the meadow", +land}};
  for (const auto& p : places) {
    const std::uint32_t c = at(p.x, p.z);
    EXPECT_TRUE(p.is(c)) << p.what << " at " << p.x << ", " << p.z << " shows " << std::hex << c;
  }
  // Needed besides the land test of the same point, because a dark green could satisfy that one
  // too.
  EXPECT_FALSE(forest(at(30.0f, 30.0f))) << "the forest shows outside its outline";
}

TEST(VegetationTool, MapPictureRefusesHostileInputsWithAMessage) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  // One pipe for each kind of input, with the extension its place on the command line calls for. A
  // tool that waited for a writer would hang the test.
  ASSERT_EQ(mkfifo((dir.Dir() + "fifo.dat").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.Dir() + "fifo.nmph").c_str(), 0600), 0);
  const auto file = [&](const std::string& name, const std::string& text) {
    WriteText(dir.Path() / name, text);
    return dir.Dir() + name;
  };
  // An outline with nothing wrong in it. It stands beside the bad input in some cases, and the
  // last run uses it to show that the same command succeeds with good files.
  const std::string good = file("Good.dat", SquareOutline(0.0f, 0.0f, 10.0f, 10.0f));
  // Nearly all the cases name this one output, so a single check after the loop shows whether any
  // refused run left a picture there.
  const std::string out = dir.Dir() + "map.tga";
  // The exit code is part of each case: 2 with the usage text for a wrong command line, 1 for a
  // file that cannot be used. Malformed files are recognised by their own name in the message. The
  // huge height map claims 0x7FFFFFFF samples a side in 16 bytes, and its length is given because
  // the text holds zero bytes. In index.dat a triangle names vertex 9 where only 0 to 2 exist.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exit;
    const char* error;
  } cases[] = {
      {"no output", {"map", heightMap}, 2, "usage"},
      {"a height map named relatively", {"map", "terrain/Tiny_1_HeightMap.nmph", out}, 2, "usage"},
      {"no height map", {"map", dir.Dir() + "absent.nmph", out}, 1, "cannot read the height map"},
      {"a height map that is a pipe", {"map", dir.Dir() + "fifo.nmph", out}, 1, "cannot read the height map"},
      {"a height map that is a folder", {"map", dir.Dir() + "terrain", out}, 1, "cannot read the height map"},
      {"an empty height map", {"map", file("empty.nmph", ""), out}, 1, "empty.nmph"},
      {"a height map of text", {"map", file("text.nmph", "not a height map at all"), out}, 1, "text.nmph"},
      {"a height map claiming more samples than it holds",
       {"map", file("huge.nmph", std::string("\xff\xff\xff\x7f\xff\xff\xff\x7f\0\0\0\0\0\0\0\0", 16)), out}, 1,
       "huge.nmph"},
      {"no outline", {"map", heightMap, out, dir.Dir() + "absent.dat"}, 1, "cannot read the outline"},
      {"an outline that is a pipe", {"map", heightMap, out, dir.Dir() + "fifo.dat"}, 1, "cannot read the outline"},
      {"an empty outline", {"map", heightMap, out, good, file("empty.dat", "")}, 1, "empty.dat"},
      {"an outline with a number that is not one",
       {"map", heightMap, out, file("nan.dat", "3\nnan, 0, 0,\n1, 0, 0,\n0, 0, 1,\nt\n1\n-\n0;0;1;2\n")}, 1, "nan.dat"},
      {"an outline whose triangle leaves its vertices",
       {"map", heightMap, out, file("index.dat", "3\n0, 0, 0,\n1, 0, 0,\n0, 0, 1,\nt\n1\n-\n0;0;1;9\n")}, 1,
       "index.dat"},
      {"an outline claiming a billion vertices", {"map", heightMap, out, file("many.dat", "1000000000\n")}, 1,
       "many.dat"},
      {"an output in a missing folder", {"map", heightMap, dir.Dir() + "absent/map.tga", good}, 1,
       "cannot write the map picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SToolRun run = RunTool(dir, "corvanex-vegetation", c.args);
    EXPECT_EQ(run.m_nExitCode, c.exit);
    EXPECT_NE(run.m_sError.find(c.error), std::string::npos) << run.m_sError;
  }
  // This has to come before the link is planted: exists follows links and would then find
  // outside.txt.
  EXPECT_FALSE(std::filesystem::exists(out)) << "a refused run wrote a picture";

  // A link planted under the output's name is replaced, never written through.
  const std::filesystem::path outside = dir.Path() / "outside.txt";
  WriteText(outside, "outside");
  std::filesystem::create_symlink(outside, out);
  // The same output path with good inputs now succeeds, so the link itself is no reason for the
  // tool to refuse; it has to give way to a regular file.
  const SToolRun run = RunTool(dir, "corvanex-vegetation", {"map", heightMap, out, good});
  EXPECT_EQ(run.m_nExitCode, 0) << run.m_sError;
  EXPECT_EQ(ReadWholeFile(outside), "outside");
  EXPECT_TRUE(IsPlainFile(out));
}
