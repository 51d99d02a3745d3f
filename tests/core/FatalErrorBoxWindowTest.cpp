// The "ERROR" box in a real window: an X server of its own (Xvfb) and SDL's X11 driver, as a
// player's desktop shows it. A message of thousands of characters on one line asked X for a
// window past its size limit: X refused it (BadAlloc) and no box appeared.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/ErrorLog.h"
#include "core/GameExceptionFilter.h"
#include "platform/Platform.h"
#include "tests/support/TempDir.h"

namespace {

bool IsProgram(const char* path) { return access(path, X_OK) == 0; }

// An X server on a display of its own, ended with the scope.
class CVirtualDisplay {
 public:
  CVirtualDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_Server = fork();
    if (m_Server == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      // Not under the tests' sanitizer preload: the server and its keymap compiler are
      // the system's programs.
      char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
      execle("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr), environment);
      std::_Exit(127);
    }
    close(ready[1]);
    // The server writes its display's number once it takes connections.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty() && c == '\n') m_sName = ":" + number;
  }
  ~CVirtualDisplay() {
    if (m_Server <= 0) return;
    kill(m_Server, SIGTERM);
    waitpid(m_Server, nullptr, 0);
  }
  CVirtualDisplay(const CVirtualDisplay&) = delete;
  CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

  // ":N", or "" when the server did not start.
  const std::string& Name() const { return m_sName; }

  // The size of the top-level window of that title, or nothing when none is there.
  struct ST_SIZE {
    int width = 0;
    int height = 0;
  };
  std::optional<ST_SIZE> FindWindow(const std::string& title) const {
    const std::string command = "env -u LD_PRELOAD DISPLAY=" + m_sName + " xwininfo -root -children 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return std::nullopt;
    std::optional<ST_SIZE> found;
    char line[512];
    const std::string named = "\"" + title + "\": ";
    while (std::fgets(line, sizeof line, out) != nullptr) {
      const std::string text = line;
      const std::size_t at = text.find(named);
      if (at == std::string::npos || found) continue;
      // 0x600002 "ERROR": ()  620x250+330+387  +330+387
      ST_SIZE size;
      const std::size_t geometry = text.find(")", at);
      if (geometry != std::string::npos && std::sscanf(text.c_str() + geometry + 1, " %dx%d", &size.width, &size.height) == 2)
        found = size;
    }
    pclose(out);
    return found;
  }

 private:
  pid_t m_Server = -1;
  std::string m_sName;
};

TEST(FatalErrorBoxWindow, AnErrorOfThousandsOfCharactersIsShownInABoxThatFitsTheScreen) {
  if (!IsProgram("/usr/bin/Xvfb") || !IsProgram("/usr/bin/xwininfo"))
    GTEST_SKIP() << "Xvfb or xwininfo is missing (scripts/install-deps installs them)";
  const CVirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TempDir dir;
  const std::string message = "worldlevel.lua:3: \x1b]0;pwned\x07" + std::string(6000, 'E');
  const std::string shown = "worldlevel.lua:3: ?]0;pwned?" + std::string(6000, 'E');
  const std::filesystem::path standardError = dir.Path() / "stderr.txt";

  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    if (chdir(dir.Path().c_str()) != 0) std::_Exit(3);  // the error log goes there
    // As a shell's redirection would (stderr stays unbuffered).
    const int told = open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (told < 0 || dup2(told, STDERR_FILENO) < 0) std::_Exit(5);
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    PlatformShutdown();  // an earlier test's video (offscreen) goes first
    if (!PlatformInit() || !PlatformHasDisplay()) std::_Exit(4);
    ReportFatalError(message);
    std::_Exit(42);  // the box was not shown, or did not wait for the click
  }

  // The box is up until the player clicks; on a loaded machine it may take a while to come.
  using Clock = std::chrono::steady_clock;
  std::optional<CVirtualDisplay::ST_SIZE> box;
  int status = 0;
  bool ended = false;
  for (const auto give_up = Clock::now() + std::chrono::seconds(90); !box && !ended && Clock::now() < give_up;) {
    box = display.FindWindow("ERROR");
    ended = waitpid(game, &status, WNOHANG) == game;
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    // A quit request while the box is up ends the game as failed, and the box with it.
    kill(game, SIGTERM);
    waitpid(game, &status, 0);
  }
  ASSERT_TRUE(box.has_value()) << "no ERROR box appeared; the game "
                               << (ended ? "went on past the box, status " + std::to_string(status) : "waited");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FATAL_ERROR_EXIT_CODE) << status;
  EXPECT_LE(box->width, 1280);
  EXPECT_LE(box->height, 1024);
  // The whole message is in the error log and on standard error, its control characters
  // shown, not sent.
  EXPECT_NE(ReadWholeFile(dir.Path() / GetErrorLogName()).find(shown + "\n"), std::string::npos);
  const std::string told = ReadWholeFile(standardError);
  EXPECT_NE(told.find(shown + "\n"), std::string::npos) << told.substr(0, 200);
  EXPECT_EQ(told.find('\x1b'), std::string::npos);
}

}  // namespace
