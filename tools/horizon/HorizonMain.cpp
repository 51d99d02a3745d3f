// corvanex-horizon: writes a continent's horizon file (the occlusion culling's data) from
// its terrain quadtree file.
//   corvanex-horizon QUADTREE GAMEDIR NAME
// reads the quadtree file QUADTREE (depth 4) and writes GAMEDIR/Resource/Continent/NAME,
// e.g. "Continent1_Horizone.dat" from "Continent1_QuadTree.dat". Progress goes to the
// standard output, errors to the standard error; the exit code is 0 on success.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameException.h"
#include "render/OcclusionCulling.h"
#include "terrain/QuadTreeData.h"

namespace {

// The continent's occlusion data: 64 sectors of 4 sub-sectors, trees of depth 4.
constexpr unsigned short kSectors = 64;
constexpr unsigned short kSubSectors = 4;
constexpr unsigned char kDepth = 4;

int Run(const std::string& treePath, std::string gameDir, const std::string& name) {
  // NAME is a file name in the continent folder, not a path that leads elsewhere.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    std::fprintf(stderr, "corvanex-horizon: '%s' is not a file name\n", name.c_str());
    return 1;
  }
  std::error_code code;
  if (!std::filesystem::is_regular_file(treePath, code)) {
    std::fprintf(stderr, "corvanex-horizon: cannot open %s: not a file\n", treePath.c_str());
    return 1;
  }
  std::ifstream in(treePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "corvanex-horizon: cannot open %s\n", treePath.c_str());
    return 1;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  CQuadTreeData tree;
  std::string error;
  if (!tree.Parse(bytes, kDepth, error)) {
    std::fprintf(stderr, "corvanex-horizon: %s: %s\n", treePath.c_str(), error.c_str());
    return 1;
  }
  if (gameDir.empty() || gameDir.back() != '/') gameDir += '/';
  const std::string folder = gameDir + "Resource/Continent";
  std::filesystem::create_directories(folder, code);
  if (code || !std::filesystem::is_directory(folder, code)) {
    std::fprintf(stderr, "corvanex-horizon: cannot create the folder %s\n", folder.c_str());
    return 1;
  }
  CSingleton<CConfig>::Instance()->m_sExeDir = gameDir;

  COcclusionCulling culling(kSectors, kSubSectors, kDepth);
  if (!culling.BuildFile(name, tree.GetRoot(), tree.GetVertices().data(),
                         static_cast<unsigned>(tree.GetVertices().size()))) {
    std::fprintf(stderr, "corvanex-horizon: cannot create %sResource/Continent/%s\n", gameDir.c_str(), name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: corvanex-horizon QUADTREE GAMEDIR NAME\n");
    return 2;
  }
  int code = 1;
  try {
    code = Run(argv[1], argv[2], argv[3]);
  } catch (const CGameException& e) {
    std::fprintf(stderr, "corvanex-horizon: %s\n", e.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvanex-horizon: %s\n", e.what());
  }
  KillSingleton<CConfig>();
  return code;
}
