// corvanex-vegetation: makes the vegetation data of the demo continent at build time, with
// the same builders the game runs when a file is missing.
//
//   corvanex-vegetation grass ARGS...    the grass presence map, its masks and node files
//   corvanex-vegetation forest ARGS...   tree outlines and the forest files (".fst")
//   corvanex-vegetation map ARGS...      the picture of the continent for the map screen
//
// The random draws are seeded, so every build writes the same bytes. Exit status: 0 on
// success, 1 when making or writing the data failed, 2 for a wrong command line.
#include <cstdio>
#include <cstring>

#include "tools/vegetation/ForestData.h"
#include "tools/vegetation/GrassData.h"
#include "tools/vegetation/MapPicture.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "grass") == 0) return RunGrassData(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "forest") == 0) return RunForestData(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "map") == 0) return RunMapPicture(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: corvanex-vegetation grass|forest|map ARGS...\n");
  return 2;
}
