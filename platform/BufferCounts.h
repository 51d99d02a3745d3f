#pragma once
// The vertex and index buffers a device holds: how many and how many bytes live in GL, and
// how many of them also keep a copy in the process's memory, and its bytes; and how often and
// how many bytes locks and draws read back from GL (in how many GL reads, and how many locks or
// copies waited for them), and the staging areas locks took and their bytes, since the device
// was made; a frame's figures are the difference across it. For tests and
// benchmarks of what the buffers cost in memory and time.
#include <cstdint>

class IDirect3DDevice9;

struct ST_BUFFER_COUNTS {
  std::uint64_t buffers = 0;
  std::uint64_t bufferBytes = 0;
  std::uint64_t copies = 0;
  std::uint64_t copyBytes = 0;
  std::uint64_t readBacks = 0;
  std::uint64_t readBackBytes = 0;
  std::uint64_t waits = 0;
  std::uint64_t stagings = 0;
  std::uint64_t stagingBytes = 0;
  // The staging area the device keeps for the next lock.
  std::uint64_t spareStagingBytes = 0;
};

// All zero for a device that is not the layer's.
ST_BUFFER_COUNTS PlatformBufferCounts(IDirect3DDevice9* device);
