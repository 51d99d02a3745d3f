#pragma once
// Seconds since this process started, from the start time the kernel keeps for it (counted
// in clock ticks since boot, so the figure has the tick's resolution, usually 10 ms). Header
// only: the bare window program of the start-up benchmark prints the same line as the game
// without linking the platform library. Negative when the start time cannot be read.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline double SecondsSinceProcessStart() {
  char text[1024] = {};
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (file == nullptr) return -1.0;
  const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[size] = '\0';
  // The name in parentheses may hold spaces and parentheses: the fields follow the last ')'.
  const char* field = std::strrchr(text, ')');
  if (field == nullptr) return -1.0;
  // After the name: the state is field 3 and the start time field 22.
  for (int n = 2; n < 22 && field != nullptr; ++n) field = std::strchr(field + 1, ' ');
  if (field == nullptr) return -1.0;
  char* end = nullptr;
  const unsigned long long ticks = std::strtoull(field + 1, &end, 10);
  const long perSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (end == field + 1 || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
         static_cast<double>(ticks) / static_cast<double>(perSecond);
}

// The line a measured start-up prints at its first frame, flushed.
inline void PrintFirstFrameLine() {
  std::printf("first frame after %.3f s\n", SecondsSinceProcessStart());
  std::fflush(stdout);
}
