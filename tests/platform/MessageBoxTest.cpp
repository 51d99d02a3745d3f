// Message boxes and debugger output when there is no display.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/QuitEndsProcess.h"

namespace {

std::string g_shown;

TEST(MessageBoxTest, HookGetsTheBoxOtherwiseStandardErrorDoes) {
  ASSERT_TRUE(PlatformInit());
  SetMessageBoxHook([](const char* text, const char* caption, UINT type) {
    g_shown = std::string(caption) + "|" + text + "|" + std::to_string(type);
  });
  EXPECT_EQ(MessageBox(nullptr, "Невозможно открыть файл", "Внимание", MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(g_shown, "Внимание|Невозможно открыть файл|64");

  SetMessageBoxHook(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "Out of memory", "Error", MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] Out of memory\n");
  PlatformShutdown();
}

// A box's text may come from a script: its control characters reach neither the hook nor
// standard error, whole; line feeds and tabs stay.
TEST(MessageBoxTest, ControlCharactersAreShownAsQuestionMarks) {
  ASSERT_TRUE(PlatformInit());
  SetMessageBoxHook([](const char* text, const char* caption, UINT) { g_shown = std::string(caption) + "|" + text; });
  MessageBox(nullptr, "\x1b[2J\x1b]0;pwned\x07\n\tx", "ERROR\x1b[5m", MB_ICONERROR);
  EXPECT_EQ(g_shown, "ERROR?[5m|?[2J?]0;pwned?\n\tx");
  SetMessageBoxHook(nullptr);
  const std::string huge = "\x9b" + std::string(20000, 'E');
  testing::internal::CaptureStderr();
  MessageBox(nullptr, huge.c_str(), "ERROR", MB_ICONERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] ?" + std::string(20000, 'E') + "\n");
  PlatformShutdown();
}

// A box waits for a click while the message queue, where a quit request would go, is not
// read: the request ends the process, with the exit code of the scope around the box.
TEST(MessageBoxDeathTest, AQuitRequestWhileTheBoxIsUpEndsTheProcess) {
  struct Case {
    int signal;
    std::optional<int> scope;
    int exitCode;
  };
  const Case cases[] = {{SIGTERM, std::nullopt, 0}, {SIGINT, std::nullopt, 0}, {SIGTERM, 7, 7}};
  for (const Case& c : cases) {
    static int s_signal = 0;
    s_signal = c.signal;
    EXPECT_EXIT(
        {
          PlatformInit();  // the queue's own quit handling is in place
          SetMessageBoxHook([](const char*, const char*, UINT) { raise(s_signal); });
          std::optional<CQuitEndsProcess> scope;
          if (c.scope) scope.emplace(*c.scope);
          MessageBox(nullptr, "broken", "ERROR", MB_ICONERROR);
          std::_Exit(99);  // the request waited for the click
        },
        testing::ExitedWithCode(c.exitCode), "")
        << c.signal;
  }
}

TEST(MessageBoxTest, AfterTheBoxQuitRequestsGoToTheQueueAgain) {
  ASSERT_TRUE(PlatformInit());
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  SetMessageBoxHook([](const char*, const char*, UINT) {});
  MessageBox(nullptr, "notice", "Внимание", MB_ICONINFORMATION);
  SetMessageBoxHook(nullptr);
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  PlatformShutdown();
}

// With a display, the box is shown by a child that the game forks and waits for. A quit
// request while the box is up ends the game; the box's child must not stay behind on screen
// holding the game's single-instance name, or every later start is told that a copy runs.
// Here the hook stands in for the display's box: it forks a child that waits for a click
// that never comes, as the box does, and the game waits for it.
int g_BoxPipe[2] = {-1, -1};   // the box's child holds the write end while it lives
int g_ReadyPipe[2] = {-1, -1};  // the game tells the box's id here once it is up

TEST(MessageBoxTest, AQuitWhileTheBoxIsUpEndsTheBoxAndFreesTheNextStart) {
  const std::string name =
      CInstanceLock::NameFor("corvanex-box-test", getuid(), nullptr, nullptr, std::to_string(getpid()));
  ASSERT_EQ(pipe(g_BoxPipe), 0);
  ASSERT_EQ(pipe(g_ReadyPipe), 0);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    close(g_BoxPipe[0]);
    close(g_ReadyPipe[0]);
    PlatformInit();
    const CInstanceLock lock(name);
    if (lock.GetState() != CInstanceLock::E_HELD) std::_Exit(3);
    SetMessageBoxHook([](const char*, const char*, UINT) {
      const pid_t box = fork();
      if (box == 0) {
        for (;;) pause();
      }
      close(g_BoxPipe[1]);
      (void)!write(g_ReadyPipe[1], &box, sizeof box);
      waitpid(box, nullptr, 0);
    });
    MessageBox(nullptr, "broken", "ERROR", MB_ICONERROR);
    std::_Exit(99);  // the request waited for the click
  }
  close(g_BoxPipe[1]);
  close(g_ReadyPipe[1]);
  pid_t box = -1;
  const bool up = read(g_ReadyPipe[0], &box, sizeof box) == static_cast<ssize_t>(sizeof box);
  close(g_ReadyPipe[0]);
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(up) << "the box was not shown";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The box goes with the game (its end of the pipe closed; on a loaded machine the child's
  // end comes a moment after the game's), and the next start then gets the name.
  pollfd gone{g_BoxPipe[0], POLLIN, 0};
  const bool ended = poll(&gone, 1, 30000) == 1;
  char byte = 0;
  EXPECT_TRUE(ended && read(g_BoxPipe[0], &byte, 1) == 0) << "the box stayed after the game ended";
  // A box killed before its fork handler ran still has the name's socket among its files, and
  // a dying process closes its files in order, the pipe's end first: the name comes free a
  // moment after the pipe says the box is gone. A box that kept it would keep it for good.
  CInstanceLock::E_State nextState = CInstanceLock::E_TAKEN;
  for (int tries = 0; tries < 500 && nextState == CInstanceLock::E_TAKEN; ++tries) {
    if (tries > 0) usleep(10000);
    nextState = CInstanceLock(name).GetState();
  }
  EXPECT_EQ(nextState, CInstanceLock::E_HELD) << "the box's child kept the name";
  close(g_BoxPipe[0]);
  if (!ended && box > 0) kill(box, SIGKILL);  // left over only when the test failed
}

TEST(DebugOutputTest, GoesToHookOrToStandardErrorOnlyWhenAskedFor) {
  SetDebugOutputHook([](const char* text) { g_shown = text; });
  OutputDebugString("frame 12\n");
  EXPECT_EQ(g_shown, "frame 12\n");
  SetDebugOutputHook(nullptr);

  unsetenv("CORVANEX_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  OutputDebugString("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("CORVANEX_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugString("shown\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
  unsetenv("CORVANEX_DEBUG_OUTPUT");
}

}  // namespace
