// The benchmark program asked to quit (SIGTERM) while a benchmark draws through the platform
// (whose SDL would turn the signal into a quit event that no benchmark reads): it ends at once
// with code 1 and names the benchmark that ran as failed. The program is the benchmarks' own
// entry (bench/BenchMain.cpp) with the device benchmarks, built beside the tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

const char* const kLongBenchmark = "BM_Device2000EffectQuads800x600";

// Whether the process's software rasteriser threads run: its GL context is up, so SDL and
// its signal handling were set up before.
bool Draws(pid_t pid) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind("llvmpipe", 0) == 0) return true;
  }
  return false;
}

TEST(BenchQuitTest, TermWhileABenchmarkDrawsEndsTheProgramWithTheBenchmarkFailed) {
  const std::filesystem::path program = std::filesystem::path(CORVANEX_BINARY_DIR) / "corvanex_bench_entry";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "no " << program << " (Google Benchmark is not installed)";
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const std::string filter = std::string("--benchmark_filter=^") + kLongBenchmark + "/";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(output[0]);
    close(output[1]);
    // An hour of frames: only the quit request ends it in time.
    execl(program.c_str(), program.c_str(), filter.c_str(), "--benchmark_min_time=3600",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  using Clock = std::chrono::steady_clock;
  const auto startLimit = Clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && !Draws(pid) && Clock::now() < startLimit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool drew = !ended && Draws(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the benchmark's frames
  if (!ended) kill(pid, SIGTERM);
  const auto sent = Clock::now();
  while (!ended && Clock::now() < sent + std::chrono::seconds(10)) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  close(output[0]);
  ASSERT_TRUE(drew) << "the benchmark never drew:\n" << said;
  ASSERT_TRUE(ended) << "the program ran on 10 seconds after SIGTERM:\n" << said;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ":\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find(std::string(kLongBenchmark) + "/real_time "), std::string::npos) << said;
  EXPECT_NE(said.find("ERROR OCCURRED: 'a quit request (SIGTERM) ended the benchmark program'"), std::string::npos)
      << said;
}

}  // namespace
