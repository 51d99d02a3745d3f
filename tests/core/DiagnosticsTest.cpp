/*
 * Tests the debug output, the log and the console's idea of the executable directory. The fixture
 * hooks the debug output, so each string sent there lands in g_Sent, where a test can check both
 * the text and how it was split into sends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DebugStream.h"
#include "core/GameException.h"
#include "core/Log.h"
#include "platform/DebugOutput.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> g_Sent;
void Capture(const char* text) { g_Sent.emplace_back(text); }

class DebugOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Sent.clear();
    SetDebugOutputHook(Capture);
  }
  // Without this, output from later tests would still be collected in g_Sent.
  void TearDown() override { SetDebugOutputHook(nullptr); }
};

}  // namespace

TEST_F(DebugOutputTest, DebugStreamSendsEachOutputAtOnce) {
  debugstream stream;
  stream << "abc";
  EXPECT_EQ(g_Sent, std::vector<std::string>{"abc"});
  g_Sent.clear();
  stream << std::string(600, 'x');
  ASSERT_EQ(g_Sent.size(), 2u);
  // 600 characters leave in two pieces, 511 + 89, so one send carries at most 511 here.
  EXPECT_EQ(g_Sent[0].size(), 511u);
  EXPECT_EQ(g_Sent[1].size(), 89u);
  g_Sent.clear();
  stream << "GrassColorMap::Init :" << "\n\t" << 256;
  EXPECT_EQ(g_Sent.size(), 3u);
}

TEST_F(DebugOutputTest, LogWritesBannerAndLines) {
  // The process id keeps test processes running side by side from sharing one log file.
  const std::string name = "test-log-" + std::to_string(::getpid()) + ".log";
  // Open gets a bare name, yet the file is expected beside the executable.
  const std::string path = DirectoryOfPath(GetModuleFileName()) + name;
  {
    Log log;
    log.Open(name);
    log << "n=" << 5 << " u=" << 7u << " f=" << 0.5f;
    log.Flush();
    log << "!";
    log.EndLine();  // the line flushed twice: first alone, then with the new text
    log.Close();
  }
  const std::string text = ReadWholeFile(path);
  // Removed before the checks, so that a failed assertion leaves no file behind.
  std::remove(path.c_str());
  const std::string expectedStart =
      "\n-------------------------------------------\n";
  ASSERT_EQ(text.rfind(expectedStart, 0), 0u) << text;
  const std::size_t started = text.find("  Игра началась...\n");
  ASSERT_NE(started, std::string::npos);
  const std::string rest = text.substr(started + std::string("  Игра началась...\n").size());
  // Flush ends the line in the file but keeps its text pending, so EndLine writes it again and "!"
  // follows on a line of its own.
  EXPECT_EQ(rest.rfind("n=5 u=7 f=0.500000\nn=5 u=7 f=0.500000\n!\n", 0), 0u) << rest;
  EXPECT_NE(rest.find("  Игра закончилась.\n"), std::string::npos);
  EXPECT_FALSE(g_Sent.empty());
}

TEST_F(DebugOutputTest, LogWithoutFileThrowsAfterTheDebugOutput) {
  Log log;
  log << "lost";
  try {
    log.Flush();
    FAIL();
  } catch (const CGameException& e) {
    EXPECT_EQ(static_cast<const std::string&>(e), "Не задано имя файла для Log");
  }
  // The text reaches the debug output, newline included, before the missing file name raises the
  // exception.
  EXPECT_EQ(g_Sent, std::vector<std::string>{"lost\n"});
}

TEST(Console, KeepsTheExecutableDirectory) {
  CConsole console;
  console.SetLogName("game.log");
  const std::string exe = GetModuleFileName();
  EXPECT_EQ(console.m_sExeDir, exe.substr(0, exe.rfind('/') + 1));
  // A backslash counts as a separator too, and a name with no directory gives the current one.
  EXPECT_EQ(DirectoryOfPath("a\\b\\c.exe"), "a\\b\\");
  EXPECT_EQ(DirectoryOfPath("plain"), "./");
}
