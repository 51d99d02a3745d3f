// corvanex-vegetation and corvanex-watergen as programs: hostile command lines end with a
// message on standard error and a non-zero exit, never an abort or a wait without end, and
// a link planted under an output name is replaced, never written through.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool IsPlainFile(const std::filesystem::path& path) {
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
}

// The height map of the small test continent, made by corvanex-terrain in dir/terrain.
std::string MakeHeightMap(const TempDir& dir) {
  WriteText(dir.Path() / "Tiny.txt", kTerrainToolDescription);
  const SToolRun run = RunTool(dir, "corvanex-terrain", {(dir.Path() / "Tiny.txt").string(), dir.Dir() + "terrain"});
  EXPECT_EQ(run.m_nExitCode, 0) << run.m_sError;
  return dir.Dir() + "terrain/Tiny_1_HeightMap.nmph";
}

}  // namespace

TEST(VegetationTool, HostileCommandLinesEndWithAMessage) {
  const TempDir dir;
  const std::string heightMap = MakeHeightMap(dir);
  const std::string fifo = dir.Dir() + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.Dir() + "pipe.nmph").c_str(), 0600), 0);
  const std::string made = dir.Dir() + "made";
  const auto script = [&](const std::string& name, const std::string& text) {
    WriteText(dir.Path() / name, text);
    return dir.Dir() + name;
  };
  const std::string good = script("good.lua", "x = 1");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"grass without a height map", {"grass", dir.Dir() + "absent", dir.Dir()}, "no height map"},
      {"grass from a pipe", {"grass", dir.Dir() + "pipe", dir.Dir()}, "no height map"},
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
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_NE(run.m_sError.find(c.error), std::string::npos) << run.m_sError;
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
  const char* const outputs[] = {"maskContinent1GrassPresence.bmp", "NodeGrass1.tga", "NodeGrass1Nodes.dat",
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
