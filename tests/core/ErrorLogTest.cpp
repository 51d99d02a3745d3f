// The error log appends to a regular file of its own name only: what is planted under the
// name (a link, a pipe, a second name of another file, a folder) gets no text and holds
// nothing up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/ErrorLog.h"
#include "tests/support/BlockGuard.h"
#include "tests/support/TempDir.h"


TEST(ErrorLog, AppendsToItsOwnFile) {
  const TempDir dir;
  const ScopedCwd cwd(dir.Path());
  WriteErrorLog("first\n");
  WriteErrorLog("second\n");
  EXPECT_EQ(ReadWholeFile(dir.Path() / GetErrorLogName()), "first\nsecond\n");
}

// Whoever writes to the log, a control character in the text reaches it as '?', so that
// showing the log (cat, tail -f) cannot drive the terminal; the layout stays.
TEST(ErrorLog, ControlCharactersAreWrittenAsQuestionMarks) {
  const TempDir dir;
  const ScopedCwd cwd(dir.Path());
  WriteErrorLog("script: \x1b[2J\x1b]0;pwned\x07\n\tat line 2\r\n");
  EXPECT_EQ(ReadWholeFile(dir.Path() / GetErrorLogName()), "script: ?[2J?]0;pwned?\n\tat line 2?\n");
}

TEST(ErrorLog, WhatIsPlantedUnderItsNameGetsNoTextAndHoldsNothingUp) {
  const TempDir outside;
  const std::string victim = outside.Dir() + "victim.txt";
  const struct {
    const char* what;
    std::function<void(const std::string& log)> plant;
  } cases[] = {
      {"a link to a file outside", [&](const std::string& log) { std::filesystem::create_symlink(victim, log); }},
      {"a link to a missing file outside",
       [&](const std::string& log) { std::filesystem::create_symlink(outside.Dir() + "made.txt", log); }},
      {"a second name of a file outside", [&](const std::string& log) { std::filesystem::create_hard_link(victim, log); }},
      {"a pipe without a reader", [](const std::string& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& log) { std::filesystem::create_directory(log); }},
  };
  const CBlockGuard guard("writing the error log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "victim";
    const TempDir dir;
    const ScopedCwd cwd(dir.Path());
    c.plant(GetErrorLogName());
    WriteErrorLog("mod's text\n");
    EXPECT_EQ(ReadWholeFile(victim), "victim");
    EXPECT_FALSE(std::filesystem::exists(outside.Dir() + "made.txt"));
  }
}

// A pipe with a reader would take the text: it is refused all the same, and the reader gets
// nothing.
TEST(ErrorLog, APipeWithAReaderGetsNoText) {
  const TempDir dir;
  const ScopedCwd cwd(dir.Path());
  ASSERT_EQ(::mkfifo(GetErrorLogName().c_str(), 0600), 0) << std::strerror(errno);
  const int reader = ::open(GetErrorLogName().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    const CBlockGuard guard("writing the error log");
    WriteErrorLog("mod's text\n");
  }
  char buffer[64];
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0);  // no writer left, nothing written
  ::close(reader);
}
