// Message boxes and debugger output when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"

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
