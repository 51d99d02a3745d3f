// The benchmarks' entry: Google Benchmark's own flags and run, with an exit status that fails
// when any benchmark reported an error or the filter chose none.
#include <unistd.h>

#include <cstdio>

#include "bench/ErrorCountingReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CErrorCountingReporter reporter(isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                              : benchmark::ConsoleReporter::OO_Tabular);
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (ran == 0) {
    std::fprintf(stderr, "no benchmark matched the filter\n");
    return 1;
  }
  if (reporter.Errors() != 0) {
    std::fprintf(stderr, "%d benchmark run(s) failed to do their work\n", reporter.Errors());
    return 1;
  }
  return 0;
}
