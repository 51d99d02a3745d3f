#pragma once
// What a device's stream rings (platform/GLStreamRing.h: vertices and indices drawn from
// memory, and the batches') did since the device was made, summed over the rings: the stores
// GL gave them, the times they started over, and the times a write waited for GL to finish
// drawing from a part it was about to reuse. For tests and benchmarks of what streaming costs.
#include <cstdint>

class IDirect3DDevice9;

struct ST_STREAM_RING_COUNTS {
  std::uint64_t stores = 0;
  std::uint64_t restarts = 0;
  std::uint64_t waits = 0;
};

// All zero for a device that is not the layer's.
ST_STREAM_RING_COUNTS PlatformStreamRingCounts(IDirect3DDevice9* device);
