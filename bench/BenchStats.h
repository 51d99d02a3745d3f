#pragma once
// Small helpers the benchmarks share: the median of measured times, and a file of the
// source tree read whole.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nBench {

// The median of the values (0 for none).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A file of the source tree (a path relative to its top), empty when it cannot be read.
inline std::string SourceFile(const char* relative) {
  std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace nBench
