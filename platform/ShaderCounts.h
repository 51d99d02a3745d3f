#pragma once
// The shaders a device holds: compiled stages and linked programs (one per distinct text and
// one per distinct pair, whichever effect objects use them), and how many compilations and
// links it made since it was created. For tests and benchmarks of what loading costs.
#include <cstddef>
#include <cstdint>

class IDirect3DDevice9;

struct ST_SHADER_COUNTS {
  std::size_t compiledStages = 0;
  std::size_t linkedPrograms = 0;
  std::uint64_t compilations = 0;
  std::uint64_t links = 0;
};

// All zero for a device that is not the layer's.
ST_SHADER_COUNTS PlatformShaderCounts(IDirect3DDevice9* device);
