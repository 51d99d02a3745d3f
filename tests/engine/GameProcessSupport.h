#pragma once
// Starting copies of the game from tests: a folder of its own for each, its standard output
// and error in files, waits with time limits, and mods as archives.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/ArchiveWriter.h"
#include "engine/GameMain.h"
#include "platform/VideoModule.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

extern char** environ;

// The single-instance check counts only the processes this test process starts: a copy of
// the game running beside the tests is none of them.
inline ScopedEnv ScopeToThisProcess() { return ScopedEnv(INSTANCE_SCOPE_VARIABLE, std::to_string(getpid())); }

// Starts the game in the working directory; its standard error and output go to the files
// when they are named, and its standard input comes from the descriptor when one is given.
inline pid_t StartGame(const std::filesystem::path& cwd,
                       const std::string& exe = std::string(CORVANEX_BINARY_DIR) + "/Corvanex",
                       const std::filesystem::path& errors = {}, const std::filesystem::path& output = {},
                       const char* argument = nullptr, int input = -1) {
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  if (!errors.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(argument), nullptr};
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for the process to end; -1 when it is still running after the time.
inline int WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Waits until the file exists; false when the process ends first or the time runs out.
// The process is left to be collected by WaitExit.
inline bool WaitForFile(pid_t pid, const std::filesystem::path& file, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(file)) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Ends a started game that nobody collected when the test leaves, however it leaves (a
// failed wait included): killed and collected, so that no copy outlives its test.
class KillsLeftOver {
 public:
  explicit KillsLeftOver(pid_t pid) : m_Pid(pid) {}
  KillsLeftOver(const KillsLeftOver&) = delete;
  KillsLeftOver& operator=(const KillsLeftOver&) = delete;
  ~KillsLeftOver() {
    // 0: a child of this process that is still there (a collected one is no child any more).
    if (m_Pid <= 0 || waitpid(m_Pid, nullptr, WNOHANG) != 0) return;
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
  }

 private:
  pid_t m_Pid;
};


// A game installed in a folder of its own: the executable and its video module (linked, or
// copied where links are refused) and, when given, the bytes of its Resource0.pak. The folder lies under the
// build folder, which allows running programs.
class GameFolder {
 public:
  explicit GameFolder(const std::optional<std::string>& archive, bool videoModule = true) {
    for (const char* file : {"Corvanex", VIDEO_MODULE_FILE}) {
      if (!videoModule && std::string(file) == VIDEO_MODULE_FILE) continue;
      Link(file);
    }
    if (archive) std::ofstream(m_Dir.Path() / "Resource0.pak", std::ios::binary) << *archive;
  }
  // The whole game as the build makes it: its archives too.
  static std::unique_ptr<GameFolder> WithTheBuildsArchives() {
    auto folder = std::make_unique<GameFolder>(std::nullopt);
    for (const auto& entry : std::filesystem::directory_iterator(CORVANEX_BINARY_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Resource", 0) == 0 && entry.path().extension() == ".pak") folder->Link(name);
    }
    return folder;
  }
  std::filesystem::path Exe() const { return m_Dir.Path() / "Corvanex"; }
  // The settings file the game writes beside itself early in its start-up, once it has found
  // no other copy running.
  std::filesystem::path Settings() const { return m_Dir.Path() / "graphic.cfg"; }
  // The game's standard error, written beside it.
  std::filesystem::path Errors() const { return m_Dir.Path() / "stderr.txt"; }

 private:
  void Link(const std::string& file) {
    const std::filesystem::path from = std::filesystem::path(CORVANEX_BINARY_DIR) / file;
    std::error_code linked;
    std::filesystem::create_hard_link(from, m_Dir.Path() / file, linked);
    if (linked) std::filesystem::copy_file(from, m_Dir.Path() / file);
  }

  TempDir m_Dir{CORVANEX_BINARY_DIR};
};

// An archive holding the one start-up script that runs first.
inline std::string ArchiveWithFirstScript(const std::string& script) {
  NSFileSystem::CArchiveWriter writer;
  writer.AddData("localtexts.lua", script);
  std::ostringstream out;
  writer.Write(out);
  return out.str();
}

inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}


// The game's own world level script with its Update wrapped: at the world map's first update
// the mod runs its code once (a call of the game into the level's script like any later one;
// the frames before it would only draw the map again).
inline std::string WorldLevelMod(const std::string& code) {
  return ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/worldlevel.lua") +
         "\nlocal modUpdate = WorldLevel.Update\nlocal modFrames = 0\n"
         "function WorldLevel.Update(...)\n"
         "  modFrames = modFrames + 1\n"
         "  if modFrames == 1 then\n" +
         code +
         "\n  end\n"
         "  return modUpdate(...)\n"
         "end\n";
}

inline std::string ArchiveWithScript(const std::string& name, const std::string& script) {
  NSFileSystem::CArchiveWriter writer;
  writer.AddData(name, script);
  std::ostringstream out;
  writer.Write(out);
  return out.str();
}

