#pragma once
// The console report of the benchmarks, counting the runs that reported an error: a benchmark
// that could not do its work (a failed draw, a missing pixel, a wrong checksum) says so with
// `SkipWithError`, and the program's exit status must show it. Given the chosen benchmarks in
// the order they run, it also tells which one runs now: the first with no report yet.
#include <benchmark/benchmark.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CErrorCountingReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      for (const Run& run : runs) {
        if (run.error_occurred) ++m_nErrors;
        m_Reported.insert(run.run_name.str());
      }
    }
    benchmark::ConsoleReporter::ReportRuns(runs);
  }

  int Errors() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nErrors;
  }

  void SetChosen(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Chosen = std::move(names);
  }

  // The first chosen benchmark with no report yet; empty before the list is known and after
  // the last.
  std::string Running() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& name : m_Chosen)
      if (m_Reported.count(name) == 0) return name;
    return {};
  }

 private:
  mutable std::mutex m_Mutex;
  int m_nErrors = 0;
  std::vector<std::string> m_Chosen;
  std::set<std::string> m_Reported;
};
