#pragma once
// The process's resident size, read from /proc, for the benchmarks that hold memory goals.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nBench {

// VmRSS of the process in MB (0 when it cannot be read).
inline double ResidentMegabytes() {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0.0;
  char line[256];
  double kb = 0.0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kb = std::strtod(line + 6, nullptr);
      break;
    }
  }
  std::fclose(file);
  return kb / 1024.0;
}

}  // namespace nBench
