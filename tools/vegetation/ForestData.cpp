#include "tools/vegetation/ForestData.h"

#include <cstdio>

int RunForestData(int, char**) {
  std::fprintf(stderr, "corvanex-vegetation: no forest data is made yet\n");
  return 1;
}
