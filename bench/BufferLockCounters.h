#pragma once
// The buffer locks' read-backs and waits a frame benchmark reports: per timed frame, and since
// the device was made (its load and first frames included).
#include <benchmark/benchmark.h>

#include "platform/BufferCounts.h"

namespace nBench {

// Sets the counters "readBacks" and "waits" (per frame between the two counts) and
// "readBacksSinceStart" and "waitsSinceStart"; false when any lock read GL back or waited for
// it since the device was made.
inline bool ReportBufferLockCounts(benchmark::State& state, const ST_BUFFER_COUNTS& before,
                                   const ST_BUFFER_COUNTS& after, double frames) {
  state.counters["readBacks"] = static_cast<double>(after.readBacks - before.readBacks) / frames;
  state.counters["waits"] = static_cast<double>(after.waits - before.waits) / frames;
  state.counters["readBacksSinceStart"] = static_cast<double>(after.readBacks);
  state.counters["waitsSinceStart"] = static_cast<double>(after.waits);
  return after.readBacks == 0 && after.waits == 0;
}

}  // namespace nBench
