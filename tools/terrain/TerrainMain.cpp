// corvanex-terrain: makes a continent's terrain data from its description.
//   corvanex-terrain DESCRIPTION FOLDER
// reads the description file (see ContinentDescription.h) and writes into FOLDER the files
// named after the description's name: NAME_HeightMap.nmph, NAME_Mesh.gdl,
// NAMEReflection_Mesh.gdl, NAME_QuadTree.dat, NAMEReflection_QuadTree.dat,
// NAME_QuadTree.dat.arr and NAME_Tesselation{Radiuses,Koeff,FacesByBoxes,Levels,
// NeighboursMap}.dat, and the ground's pictures NAME{Grass,Rock,Sand,Clouds,Mask}.tga and
// its ambient sound zone map NAMEZones.bmp. Progress goes to the standard output, errors to
// the standard error; the exit code is 0 on success.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/GameException.h"
#include "tools/terrain/ContinentDescription.h"
#include "tools/terrain/ContinentWriter.h"

namespace {

int Run(const std::string& descriptionPath, const std::string& folder) {
  CContinentDescription description;
  std::string error;
  if (!description.ParseFile(descriptionPath, error)) {
    std::fprintf(stderr, "corvanex-terrain: %s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
  }
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (!std::filesystem::is_directory(folder, code)) {
    std::fprintf(stderr, "corvanex-terrain: cannot create the folder %s\n", folder.c_str());
    return 1;
  }
  CContinentWriter writer(description, folder, std::cout);
  writer.WriteAll();
  std::cout << "Terrain of " << description.m_sName << " written\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corvanex-terrain DESCRIPTION FOLDER\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const CGameException& e) {
    std::fprintf(stderr, "corvanex-terrain: %s\n", e.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvanex-terrain: %s\n", e.what());
  }
  return 1;
}
