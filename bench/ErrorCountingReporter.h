#pragma once
// The console report of the benchmarks, counting the runs that reported an error: a benchmark
// that could not do its work (a failed draw, a missing pixel, a wrong checksum) says so with
// `SkipWithError`, and the program's exit status must show it.
#include <benchmark/benchmark.h>

#include <vector>

class CErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CErrorCountingReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) ++m_nErrors;
    benchmark::ConsoleReporter::ReportRuns(runs);
  }

  int Errors() const { return m_nErrors; }

 private:
  int m_nErrors = 0;
};
