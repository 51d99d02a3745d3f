// The benchmarks' entry: Google Benchmark's own flags and run, with an exit status that fails
// when any benchmark reported an error or the filter chose none, and a quit request that ends
// the program with the running benchmark reported as failed (bench/QuitWatch.h).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ErrorCountingReporter.h"
#include "bench/QuitWatch.h"

namespace {

bool AsksForList(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0) return true;
  return false;
}

// Sets Google Benchmark's listing flag through its own parser.
void ListOnly(char* program, bool list) {
  char on[] = "--benchmark_list_tests=true";
  char off[] = "--benchmark_list_tests=false";
  char* args[] = {program, list ? on : off, nullptr};
  int count = 2;
  benchmark::Initialize(&count, args);
}

// The benchmarks the filter chose, in the order they run: Google Benchmark's own listing,
// read from a string instead of the console.
std::vector<std::string> ChosenBenchmarks(char* program) {
  ListOnly(program, true);
  std::ostringstream listing;
  benchmark::ConsoleReporter lister;
  lister.SetOutputStream(&listing);
  lister.SetErrorStream(&listing);
  benchmark::RunSpecifiedBenchmarks(&lister);
  ListOnly(program, false);
  std::vector<std::string> names;
  std::istringstream lines(listing.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listOnly = AsksForList(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Kept to the process's end: the quit watch may ask it while the program returns.
  static CErrorCountingReporter& reporter = *new CErrorCountingReporter(
      isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
  if (!listOnly) {
    nBench::CQuitWatch::Start([] { return reporter.Running(); });
    reporter.SetChosen(ChosenBenchmarks(argv[0]));
  }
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
