#include "platform/CRuntime.h"

#include <clocale>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

bool KeepFreedMemoryInProcess() {
#if defined(__GLIBC__)
  // 32 MB is the largest mapping threshold the allocator accepts on 64-bit systems.
  constexpr int kHeapBlockLimit = 32 << 20;
  constexpr int kNeverTrim = 0x7FFFFFFF;
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, kNeverTrim) == 1;
  return mapped && trimmed;
#else
  return true;
#endif
}

bool GiveFreedMemoryBack() {
#if defined(__GLIBC__)
  return malloc_trim(0) == 1;
#else
  return false;
#endif
}
