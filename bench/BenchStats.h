#pragma once
// The median of measured times, for benchmarks that compare runs.
#include <algorithm>
#include <vector>

namespace nBench {

// The median of the values (0 for none).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace nBench
