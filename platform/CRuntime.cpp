#include "platform/CRuntime.h"

#include <clocale>

namespace {
// One state per thread, each starting as if seeded with 1: the main thread's sequence
// stays the same whatever other threads draw.
thread_local unsigned int t_randState = 1;
}  // namespace

int CrtRand() {
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<int>((t_randState >> 16) & 0x7FFF);
}

void CrtSrand(unsigned int seed) { t_randState = seed; }

void UseClassicNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
