#include "platform/Process.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr std::size_t kMaxPath = 260;

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// The parent of a process from /proc/N/stat. The command name in parentheses may itself
// hold spaces and ')', so the fields are read after the last ')'.
bool ReadParent(const char* pid, DWORD* parent) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  std::ifstream file(path);
  if (!file) return false;
  std::stringstream content;
  content << file.rdbuf();
  const std::string stat = content.str();
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  char state = 0;
  unsigned long ppid = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %lu", &state, &ppid) != 2) return false;
  *parent = static_cast<DWORD>(ppid);
  return true;
}

std::size_t FromLimit(rlim_t value) {
  return value == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(value);
}

}  // namespace

std::string GetModuleFileName() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, static_cast<std::size_t>(length));
  if (path.size() > kMaxPath) path.resize(kMaxPath);
  return path;
}

BOOL CreateDirectory(const char* path) {
  if (path == nullptr) return FALSE;
  return mkdir(path, 0755) == 0 ? TRUE : FALSE;
}

BOOL SetProcessAffinityMask(std::uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if ((mask >> cpu) & 1u) CPU_SET(cpu, &set);
  if (CPU_COUNT(&set) == 0) return FALSE;
  // The kernel sets affinity per thread; every thread that exists now gets the mask, and
  // threads made later inherit it from their creator.
  if (sched_setaffinity(0, sizeof set, &set) != 0) return FALSE;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) {
      if (!IsNumber(entry->d_name)) continue;
      sched_setaffinity(static_cast<pid_t>(std::atoi(entry->d_name)), sizeof set, &set);
    }
    closedir(tasks);
  }
  return TRUE;
}

BOOL GetProcessWorkingSetSize(std::size_t* minimum, std::size_t* maximum) {
  rlimit limit{};
  if (getrlimit(RLIMIT_RSS, &limit) != 0) return FALSE;
  if (minimum != nullptr) *minimum = 0;  // the platform has no lower bound
  if (maximum != nullptr) *maximum = FromLimit(limit.rlim_cur);
  return TRUE;
}

BOOL SetProcessWorkingSetSize(std::size_t minimum, std::size_t maximum) {
  if (minimum > maximum) return FALSE;
  rlimit limit{};
  if (getrlimit(RLIMIT_RSS, &limit) != 0) return FALSE;
  // Only the soft limit moves: lowering the hard limit could not be undone.
  limit.rlim_cur = maximum == SIZE_MAX ? RLIM_INFINITY : static_cast<rlim_t>(maximum);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) return FALSE;
  return setrlimit(RLIMIT_RSS, &limit) == 0 ? TRUE : FALSE;
}

BOOL ListProcesses(std::vector<PROCESSENTRY>* processes) {
  if (processes == nullptr) return FALSE;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return FALSE;
  processes->clear();
  while (const dirent* entry = readdir(proc)) {
    if (!IsNumber(entry->d_name)) continue;
    DWORD parent = 0;
    if (!ReadParent(entry->d_name, &parent)) continue;  // ended while the list was read
    processes->push_back(PROCESSENTRY{static_cast<DWORD>(std::strtoul(entry->d_name, nullptr, 10)), parent});
  }
  closedir(proc);
  return TRUE;
}

BOOL GetFirstModuleName(DWORD processId, std::string* name) {
  if (name == nullptr) return FALSE;
  // The executable's file name: a launcher script is known by its interpreter, not by the
  // name of the script.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/exe", static_cast<unsigned>(processId));
  char target[4096];
  const ssize_t length = readlink(path, target, sizeof target - 1);
  if (length > 0) {
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    *name = slash != nullptr ? slash + 1 : target;
    return TRUE;
  }
  // Processes of other users (and kernel threads) do not show their executable: their
  // name as the kernel keeps it.
  std::snprintf(path, sizeof path, "/proc/%u/comm", static_cast<unsigned>(processId));
  std::ifstream file(path);
  std::string comm;
  if (!file || !std::getline(file, comm)) return FALSE;
  *name = comm;
  return TRUE;
}

void ExitProcess(UINT exitCode) { _exit(static_cast<int>(exitCode)); }
