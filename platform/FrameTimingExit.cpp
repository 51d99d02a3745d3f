#include "platform/FrameTimingExit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/OutsideValue.h"

namespace {

// A whole number of at most MAX_TIMED_FRAMES from digits only; the end of it in *end.
bool ReadCount(const char* text, const char** end, int* count) {
  int value = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > MAX_TIMED_FRAMES) return false;
  }
  if (p == text) return false;
  *end = p;
  *count = value;
  return true;
}

}  // namespace

bool ParseFrameTimingValue(const char* value, ST_FRAME_TIMING* timing) {
  if (value == nullptr || timing == nullptr) return false;
  const char* p = value;
  ST_FRAME_TIMING read;
  if (!ReadCount(p, &p, &read.warm) || *p != ',') return false;
  if (!ReadCount(p + 1, &p, &read.timed) || *p != '\0' || read.timed < 1) return false;
  *timing = read;
  return true;
}

std::string FrameTimingValueNotice(const char* value) {
  ST_FRAME_TIMING timing;
  if (value == nullptr || *value == '\0' || ParseFrameTimingValue(value, &timing)) return {};
  return std::string(FRAME_TIMING_VARIABLE) + "=" + QuoteOutsideValue(value) +
         " is not understood (\"W,N\": W frames, then N frames timed, whole numbers up to " +
         std::to_string(MAX_TIMED_FRAMES) + ", N at least 1); the game runs as usual.\n";
}

void NoteFrameTimed() {
  using Clock = std::chrono::steady_clock;
  // Read once: the variable belongs to the process's start.
  static ST_FRAME_TIMING timing;
  static const bool on = ParseFrameTimingValue(std::getenv(FRAME_TIMING_VARIABLE), &timing);
  if (!on) return;
  static int presented = 0;
  static Clock::time_point start;
  // The clock starts at the W-th present (the first when W is 0): N frames follow it.
  const int first = timing.warm > 0 ? timing.warm : 1;
  ++presented;
  if (presented == first) start = Clock::now();
  if (presented < first + timing.timed) return;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%s%d frames: %.3f ms a frame\n", FRAME_TIMING_LINE, timing.timed, ms / timing.timed);
  std::fflush(stdout);
  // The measured run has nothing to keep: the process ends here.
  std::_Exit(0);
}
