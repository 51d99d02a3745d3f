// Process services over /proc and the resource limits.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Process.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

const PROCESSENTRY* Find(const std::vector<PROCESSENTRY>& list, pid_t pid) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [pid](const PROCESSENTRY& e) { return e.th32ProcessID == static_cast<DWORD>(pid); });
  return it == list.end() ? nullptr : &*it;
}

// Ends a forked child when a test leaves early, so that no failure leaves it waiting.
struct ChildReaper {
  pid_t pid = -1;
  ~ChildReaper() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(ProcessTest, ListFindsThisProcessAndANamedChildWithTheirParents) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  ChildReaper reaper{fork()};
  const pid_t child = reaper.pid;
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(release[1]);
    // A name with a space and a ')' tests the parsing of /proc/N/stat.
    prctl(PR_SET_NAME, "corv x) kid", 0, 0, 0);
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);  // until the parent has looked
    _exit(0);
  }
  close(release[0]);
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  std::vector<PROCESSENTRY> list;
  ASSERT_TRUE(ListProcesses(&list));
  const PROCESSENTRY* self = Find(list, getpid());
  const PROCESSENTRY* kid = Find(list, child);
  ASSERT_NE(self, nullptr);
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(self->th32ParentProcessID, static_cast<DWORD>(getppid()));
  EXPECT_EQ(kid->th32ParentProcessID, static_cast<DWORD>(getpid()));

  std::string name;
  ASSERT_TRUE(GetFirstModuleName(static_cast<DWORD>(child), &name));
  EXPECT_EQ(name, "platform_tests");  // the executable's name, whatever the process calls itself
  ASSERT_TRUE(GetFirstModuleName(static_cast<DWORD>(getpid()), &name));
  EXPECT_EQ(name, "platform_tests");

  close(release[1]);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  reaper.pid = -1;
  EXPECT_FALSE(GetFirstModuleName(static_cast<DWORD>(child), &name)) << "the child is gone";
}

TEST(ProcessTest, EndedProcessesAwaitingTheirParentAreNotRunning) {
  ChildReaper reaper{fork()};
  const pid_t child = reaper.pid;
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, "Corvanex", 0, 0, 0);
    _exit(0);
  }
  // Wait for the end without collecting the child: it stays a zombie named "Corvanex".
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
  std::string line;
  ASSERT_TRUE(std::getline(stat, line));
  ASSERT_NE(line.find("(Corvanex) Z"), std::string::npos) << line;

  std::vector<PROCESSENTRY> list;
  ASSERT_TRUE(ListProcesses(&list));
  EXPECT_EQ(Find(list, child), nullptr);
  EXPECT_NE(Find(list, getpid()), nullptr);
  std::string name;
  EXPECT_FALSE(GetFirstModuleName(static_cast<DWORD>(child), &name)) << name;
}

TEST(ProcessTest, ModulePathDirectoriesAffinityAndWorkingSet) {
  const std::string path = GetModuleFileName();
  EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
  EXPECT_TRUE(std::filesystem::exists(path));

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("corvanex_dir_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(CreateDirectory(dir.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_FALSE(CreateDirectory(dir.c_str())) << "exists already";
  EXPECT_FALSE(CreateDirectory((dir / "a" / "b").c_str())) << "one level at a time";
  std::filesystem::remove_all(dir);

  // Pin to the first processor this process may use, then give all of them back.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (first < 64 && !CPU_ISSET(first, &allowed)) ++first;
  ASSERT_LT(first, 64);
  EXPECT_TRUE(SetProcessAffinityMask(std::uint64_t{1} << first));
  cpu_set_t now;
  ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
  EXPECT_EQ(CPU_COUNT(&now), 1);
  EXPECT_FALSE(SetProcessAffinityMask(0));
  EXPECT_TRUE(SetProcessAffinityMask(~std::uint64_t{0}));
  ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
  EXPECT_GE(CPU_COUNT(&now), CPU_COUNT(&allowed));
  sched_setaffinity(0, sizeof allowed, &allowed);

  std::size_t minimum = 1, maximum = 0, savedMax = 0;
  ASSERT_TRUE(GetProcessWorkingSetSize(&minimum, &savedMax));
  EXPECT_EQ(minimum, 0u);
  ASSERT_TRUE(SetProcessWorkingSetSize(1 << 20, 512u << 20));
  ASSERT_TRUE(GetProcessWorkingSetSize(&minimum, &maximum));
  EXPECT_EQ(maximum, 512u << 20);
  ASSERT_TRUE(SetProcessWorkingSetSize(0, savedMax));
  ASSERT_TRUE(GetProcessWorkingSetSize(&minimum, &maximum));
  EXPECT_EQ(maximum, savedMax);
}

// Set in the copy of this program that the test below starts from a deep folder: the copy
// writes its module path into the file the variable names.
constexpr const char* MODULE_PATH_OUT = "CORVANEX_TEST_MODULE_PATH_OUT";

TEST(ProcessTest, ModulePathOfAProgramInADeepFolderIsWhole) {
  if (const char* out = std::getenv(MODULE_PATH_OUT)) {
    std::ofstream(out, std::ios::binary) << GetModuleFileName();
    return;
  }
  // A folder under the build folder (the temporary folder may not allow running programs)
  // whose path is well over 300 bytes.
  TempDir base(CORVANEX_BINARY_DIR);
  std::filesystem::path deep = base.Path();
  while (deep.string().size() < 340) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const std::filesystem::path program = deep / "platform_tests";
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::error_code linkError;
  std::filesystem::create_hard_link(self, program, linkError);
  if (linkError) std::filesystem::copy_file(self, program);
  const std::filesystem::path out = base.Path() / "module-path.txt";

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(MODULE_PATH_OUT) + "=" + out.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  std::string filter = "--gtest_filter=ProcessTest.ModulePathOfAProgramInADeepFolderIsWhole";
  char* argv[] = {path.data(), filter.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(path.size(), 300u);
  EXPECT_EQ(ReadWholeFile(out), path);
}

TEST(ProcessTest, ExitProcessEndsAtOnceWithTheCode) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atexit([] { std::_Exit(99); });  // exit handlers must not run
    ExitProcess(42);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
