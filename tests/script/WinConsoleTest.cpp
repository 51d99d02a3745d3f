// The debug console's line reading: whole lines of any length up to the limit, carriage
// returns dropped, and a longer line refused whole.
#include "script/WinConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/script/ScriptTestEnv.h"

namespace {

// The console's input and output in memory.
class CConsoleStreams {
 public:
  // An empty input uses a temporary file because fmemopen may refuse a buffer of size zero. Other
  // inputs are read in place from m_sInput, so the member copy has to be made first and must
  // outlive m_pIn.
  explicit CConsoleStreams(const std::string& input) : m_sInput(input) {
    m_pIn = m_sInput.empty() ? std::tmpfile() : fmemopen(m_sInput.data(), m_sInput.size(), "r");
    m_pOut = open_memstream(&m_pWritten, &m_nWritten);
  }
  ~CConsoleStreams() {
    // The memory stream's buffer belongs to the caller, and fclose may still update m_pWritten, so
    // it is freed after the close.
    std::fclose(m_pIn);
    std::fclose(m_pOut);
    std::free(m_pWritten);
  }
  CConsoleStreams(const CConsoleStreams&) = delete;
  CConsoleStreams& operator=(const CConsoleStreams&) = delete;

  std::FILE* In() const { return m_pIn; }
  std::FILE* Out() const { return m_pOut; }
  std::string Written() {
    // The flush brings m_pWritten and m_nWritten up to date; without it the text could be stale.
    std::fflush(m_pOut);
    return std::string(m_pWritten, m_nWritten);
  }

 private:
  std::string m_sInput;
  std::FILE* m_pIn;
  std::FILE* m_pOut;
  char* m_pWritten = nullptr;
  std::size_t m_nWritten = 0;
};

std::vector<std::string> ReadAll(WinConsole& console) {
  std::vector<std::string> lines;
  while (const char* line = console.ReadLine()) lines.emplace_back(line);
  return lines;
}

}  // namespace

TEST(WinConsole, ReadsWholeLinesOfHostileInput) {
  const std::size_t limit = WinConsole::MAX_LINE_LENGTH;
  const std::string longest(limit - 1, 'a');  // with its line feed, exactly the limit
  const std::string refused = "The line is longer than " + std::to_string(limit) + " bytes and is not run.\n";
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
    std::string written;
  };
  // The limit counts the line feed but not carriage returns: limit - 1 letters, 100 carriage
  // returns and a line feed still fit, while one letter more is refused. A refused line comes back
  // as a bare line feed, not as null, so reading goes on with the line after it.
  const Case cases[] = {
      {"empty input", "", {}, ""},
      {"no final line feed", "a\nb", {"a\n", "b"}, ""},
      {"carriage returns", "a\r\n\r\rb\r", {"a\n", "b"}, ""},
      {"empty lines", "\n\n", {"\n", "\n"}, ""},
      {"longer than the old buffer",
       std::string(40000, 'x') + "\nnext\n",
       {std::string(40000, 'x') + "\n", "next\n"},
       ""},
      {"exactly the limit", longest + "\n", {longest + "\n"}, ""},
      {"the limit without a line feed", longest + "a", {longest + "a"}, ""},
      {"one over the limit", longest + "a\nafter\n", {"\n", "after\n"}, refused},
      {"far over the limit, at the end", std::string(3 * limit, 'y'), {"\n"}, refused},
      {"carriage returns do not count", longest + std::string(100, '\r') + "\n", {longest + "\n"}, ""},
  };
  for (const Case& c : cases) {
    CConsoleStreams streams(c.input);
    WinConsole console(streams.In(), streams.Out());
    EXPECT_EQ(console.ReadLine(), nullptr) << c.name;  // closed: nothing is read
    console.Open();
    EXPECT_EQ(ReadAll(console), c.lines) << c.name;
    EXPECT_EQ(streams.Written(), c.written) << c.name;
    EXPECT_EQ(console.ReadLine(), nullptr) << c.name;
  }
}

// A line longer than the old 16 KB buffer used to reach Lua in two pieces, and the second
// piece ended the game.
TEST(WinConsole, ALongLineRunsAsOneChunkAndAnOverlongOneNotAtAll) {
  const std::string text(20000, 'q');
  const std::string input = "s = '" + text + "'\n" + "t = '" + std::string(WinConsole::MAX_LINE_LENGTH, 'r') +
                            "'\n" + "print(#s)\ncont\n";
  CConsoleStreams streams(input);
  CScriptEnv env;
  {
    // RunConsole is not handed the console, so the object has to be alive during the call; the
    // inner block ends it before the results are checked.
    WinConsole console(streams.In(), streams.Out());
    env.VM().RunConsole(nullptr, false);
  }
  EXPECT_EQ(env.Eval("#s"), "20000");
  // The refused line did not run, so t stays unset, and the output of print(#s) after it shows
  // that the session went on.
  EXPECT_EQ(env.Eval("type(t)"), "nil");
  const std::string written = streams.Written();
  EXPECT_NE(written.find("lua> The line is longer than"), std::string::npos) << written.substr(0, 200);
  EXPECT_NE(written.find("lua> 20000\n"), std::string::npos) << written.substr(0, 200);
}
