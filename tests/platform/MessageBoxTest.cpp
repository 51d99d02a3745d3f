// Message boxes and debugger output when there is no display.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/QuitEndsProcess.h"

namespace {

std::string g_seen;

TEST(MessageBoxTest, HookGetsTheBoxOtherwiseStandardErrorDoes) {
  ASSERT_TRUE(PlatformInit());
  SetMessageBoxHook([](const char* text, const char* caption, UINT type) {
    g_seen = std::string(caption) + "|" + text + "|" + std::to_string(type);
  });
  EXPECT_EQ(MessageBox(nullptr, "Невозможно открыть файл", "Внимание", MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(g_seen, "Внимание|Невозможно открыть файл|64");

  SetMessageBoxHook(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "Out of memory", "Error", MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] Out of memory\n");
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

TEST(DebugOutputTest, GoesToHookOrToStandardErrorOnlyWhenAskedFor) {
  SetDebugOutputHook([](const char* text) { g_seen = text; });
  OutputDebugString("frame 12\n");
  EXPECT_EQ(g_seen, "frame 12\n");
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
