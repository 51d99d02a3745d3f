#include "tools/vegetation/GrassData.h"

#include <cstdio>

int RunGrassData(int, char**) {
  std::fprintf(stderr, "corvanex-vegetation: no grass data is made yet\n");
  return 1;
}
