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

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// The state letter and the parent of a process from /proc/N/stat. The command name in
// parentheses may itself hold spaces and ')', so the fields are read after the last ')'.
bool ReadStat(const std::string& pid, char* state, DWORD* parent) {
  std::ifstream file("/proc/" + pid + "/stat");
  if (!file) return false;
  std::stringstream content;
  content << file.rdbuf();
  const std::string stat = content.str();
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  unsigned long ppid = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %lu", state, &ppid) != 2) return false;
  *parent = static_cast<DWORD>(ppid);
  return true;
}

// A process that has ended and waits for its parent to collect it (Z), or is being torn
// down (X; x on old kernels), runs no program any more.
bool HasEnded(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// The target of a symbolic link, however long.
bool ReadLink(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      *target = std::move(buffer);
      return true;
    }
    // The target filled the buffer and may have been cut: try again with more room.
    if (buffer.size() >= (std::size_t{1} << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

std::size_t FromLimit(rlim_t value) {
  return value == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(value);
}

}  // namespace

std::string GetModuleFileName() {
  std::string path;
  return ReadLink("/proc/self/exe", &path) ? path : std::string();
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
    char state = 0;
    if (!ReadStat(entry->d_name, &state, &parent)) continue;  // ended while the list was read
    if (HasEnded(state)) continue;
    processes->push_back(PROCESSENTRY{static_cast<DWORD>(std::strtoul(entry->d_name, nullptr, 10)), parent});
  }
  closedir(proc);
  return TRUE;
}

BOOL GetFirstModuleName(DWORD processId, std::string* name) {
  if (name == nullptr) return FALSE;
  // The executable's file name: a launcher script is known by its interpreter, not by the
  // name of the script.
  const std::string dir = "/proc/" + std::to_string(processId);
  std::string target;
  if (ReadLink(dir + "/exe", &target)) {
    *name = target.substr(target.rfind('/') + 1);
    return TRUE;
  }
  // An ended process keeps its name until its parent collects it, but runs nothing.
  char state = 0;
  DWORD parent = 0;
  if (!ReadStat(std::to_string(processId), &state, &parent) || HasEnded(state)) return FALSE;
  // Processes of other users (and kernel threads) do not show their executable: their
  // name as the kernel keeps it.
  std::ifstream file(dir + "/comm");
  std::string comm;
  if (!file || !std::getline(file, comm)) return FALSE;
  *name = comm;
  return TRUE;
}

void ExitProcess(UINT exitCode) { _exit(static_cast<int>(exitCode)); }
