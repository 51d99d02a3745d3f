// A mod's script on the world map keeps inside its limits whatever it runs: Lua code, C
// library functions that work for seconds without an instruction, finalisers, blocking reads.
// Each shape runs in the real executable (started with "-nologo"), as a mod's worldlevel.lua
// in Resource1.pak that runs it once at the world map's first update, after writing "hung" to
// its standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "tests/engine/GameProcessSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A copy of the game with the mod, its standard input a pipe that never carries a byte.
class CModdedGame {
 public:
  CModdedGame(const std::string& code, const char* seconds) : m_Game(GameFolder::WithTheBuildsArchives()) {
    std::ofstream(m_Game->Exe().parent_path() / "Resource1.pak", std::ios::binary)
        << ArchiveWithScript("worldlevel.lua", WorldLevelMod("io.write('hung\\n') io.flush()\n" + code));
    const ScopedEnv setting("CORVANEX_SCRIPT_SECONDS", seconds);
    // The sanitizer's leak check at the exit takes about a second over the game's heap: the
    // times measured here are the game's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const ScopedEnv noLeakCheck("ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0");
    if (pipe(m_Input) != 0) m_Input[0] = m_Input[1] = -1;
    m_Pid = StartGame(m_Cwd.Path(), m_Game->Exe().string(), m_Game->Errors(), Output(), "-nologo", m_Input[0]);
    m_Guard = std::make_unique<KillsLeftOver>(m_Pid);
  }
  ~CModdedGame() {
    m_Guard.reset();
    for (int end : m_Input)
      if (end >= 0) close(end);
  }
  CModdedGame(const CModdedGame&) = delete;
  CModdedGame& operator=(const CModdedGame&) = delete;

  pid_t Pid() const { return m_Pid; }
  // Waits until standard error holds the text (the game has said why it ends) and gives the
  // seconds since the start; a negative number when the game ended without it or the time ran
  // out. The process's own end comes later: the kernel then frees its memory, which in the
  // sanitizer build on a loaded machine takes seconds more that are not the game's.
  double SecondsUntilItSays(const std::string& text, Clock::time_point start) const {
    const auto end = start + std::chrono::seconds(120);
    while (Clock::now() < end) {
      if (Errors().find(text) != std::string::npos) return SecondsSince(start);
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_Pid)
        return Errors().find(text) != std::string::npos ? SecondsSince(start) : -1.0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1.0;
  }
  std::filesystem::path Output() const { return m_Game->Exe().parent_path() / "stdout.txt"; }
  std::string Errors() const { return ReadWholeFile(m_Game->Errors()); }
  // Waits until the mod's code has started; false when the game ended first or never got there.
  bool WaitForTheMod() const {
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (Clock::now() < end) {
      if (ReadWholeFile(Output()).find("hung") != std::string::npos) return true;
      if (WaitExit(m_Pid, std::chrono::seconds(0)) != -1) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::unique_ptr<GameFolder> m_Game;
  TempDir m_Cwd;
  int m_Input[2] = {-1, -1};
  pid_t m_Pid = -1;
  std::unique_ptr<KillsLeftOver> m_Guard;
};

struct ST_SHAPE {
  const char* name;
  const char* code;
  const char* ending;  // on standard error, with the time budget of 2 s
  bool endless;        // runs until stopped: a quit request must end it too
  int waitLine = 0;    // the line of the code where it waits, which the budget's error names
};

// The line of worldlevel.lua that holds the mod code's line (1: its first).
int ModLine(int line) {
  const std::string mod = WorldLevelMod("\x01");
  return static_cast<int>(Count(mod.substr(0, mod.find('\x01')), "\n")) + 1 + line;
}

void PrintTo(const ST_SHAPE& shape, std::ostream* out) { *out << shape.name; }

constexpr double BUDGET = 2.0;
// How much later than the limit the game may end: the watchdog's second, and the time to
// notice and to end.
constexpr double LATE = 1.5;
// The budget's error names the mod's script.
constexpr const char* OVER_BUDGET = "worldlevel.lua:";

const ST_SHAPE SHAPES[] = {
    {"Lua", "while true do end", "ran longer than 2 s", true},
    {"RepeatOfNothing", "while true do string.rep('', 2^31 - 1) end", "ran longer than 2 s", true},
    {"BalancedMatch", "while true do string.find(('('):rep(3e6), '%b()') end", "ran longer than 2 s", true},
    {"LongSet", "while true do string.find(('b'):rep(70000), '[' .. ('a'):rep(2e6) .. ']') end",
     "ran longer than 2 s", true},
    {"SortOfNumbers",
     "local t = {} for i = 1, 4e6 do t[i] = (i * 7919) % 4000037 end\n"
     "while true do table.sort(t) table.sort(t, nil) end",
     "ran longer than 2 s", true},
    {"CollectingMany", "local t = {} for i = 1, 2e6 do t[i] = {} end while true do collectgarbage('collect') end",
     "ran longer than 2 s", true},
    {"ReadOfStandardInput", "while true do io.read() end", "ran longer than 2 s", true},
    {"DebugPrompt", "while true do debug.debug() end", "ran longer than 2 s", true},
    // Lua keeps the hook per coroutine: a read in one, first thing or after some work.
    {"ReadFirstInACoroutine", "coroutine.wrap(function()\n  while true do io.read() end\nend)()",
     "ran longer than 2 s", true, 2},
    {"ReadInACoroutineAtWork",
     "coroutine.wrap(function()\n  local n = 0 for i = 1, 1e5 do n = n + i end\n  while true do io.read() end\nend)()",
     "ran longer than 2 s", true, 3},
    // Finalisers run with the hooks off: the script cannot make one.
    {"FinaliserOfAProxy",
     "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()",
     "newproxy: not available to the game's scripts", false},
    {"FinaliserOfAFile", "getmetatable(io.stdout).__gc = function() while true do end end collectgarbage()",
     "attempt to index a boolean value", false},
};

// The budget's runs and the quit's, apart so that each group is one test entry of its own.
class GameModBudget : public testing::TestWithParam<ST_SHAPE> {};
class GameModQuit : public testing::TestWithParam<ST_SHAPE> {};

}  // namespace

// Over its budget the call ends the game with an error naming the script, in time.
TEST_P(GameModBudget, EndsWithinItsBudget) {
  const ST_SHAPE& shape = GetParam();
  const ScopedEnv scope = ScopeToThisProcess();
  const CModdedGame game(shape.code, "2");
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(game.WaitForTheMod()) << game.Errors();
  const auto started = Clock::now();
  const double said = game.SecondsUntilItSays(shape.ending, started);
  EXPECT_EQ(WaitExit(game.Pid(), std::chrono::seconds(120)), 1);
  const double ended = SecondsSince(started);
  const std::string errors = game.Errors();
  EXPECT_NE(errors.find(shape.ending), std::string::npos) << errors;
  if (shape.endless) {
    EXPECT_NE(errors.find(OVER_BUDGET), std::string::npos) << errors;
  }
  if (shape.waitLine > 0) {
    const std::string place = OVER_BUDGET + std::to_string(ModLine(shape.waitLine)) + ": ran longer";
    EXPECT_NE(errors.find(place), std::string::npos) << place << " in " << errors;
  }
  EXPECT_GE(said, 0.0) << errors;
  EXPECT_LT(said, BUDGET + LATE) << errors;
  std::printf("[ figures ] %s: said so %.2f s and ended %.2f s after it started\n", shape.name, said, ended);
}

// A quit request (TERM) while the call runs ends the game at once, as a quit.
TEST_P(GameModQuit, EndsAtOnceOnAQuitRequest) {
  const ST_SHAPE& shape = GetParam();
  if (!shape.endless) GTEST_SKIP() << "ends on its own at once";
  const ScopedEnv scope = ScopeToThisProcess();
  const CModdedGame game(shape.code, "600");
  ASSERT_GT(game.Pid(), 0);
  ASSERT_TRUE(game.WaitForTheMod()) << game.Errors();
  // Half a second in: past the hook's own wait before it looks for a request.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto sent = Clock::now();
  kill(game.Pid(), SIGTERM);
  const double said = game.SecondsUntilItSays("A quit request ended the game while a script was running", sent);
  EXPECT_EQ(WaitExit(game.Pid(), std::chrono::seconds(60)), 0) << game.Errors();
  const double ended = SecondsSince(sent);
  EXPECT_GE(said, 0.0) << game.Errors();
  EXPECT_LT(said, LATE);
  std::printf("[ figures ] %s: said so %.2f s and ended %.2f s after TERM\n", shape.name, said, ended);
}

namespace {
std::string ShapeName(const testing::TestParamInfo<ST_SHAPE>& info) { return info.param.name; }
}  // namespace
INSTANTIATE_TEST_SUITE_P(Shapes, GameModBudget, testing::ValuesIn(SHAPES), ShapeName);
INSTANTIATE_TEST_SUITE_P(Shapes, GameModQuit, testing::ValuesIn(SHAPES), ShapeName);

// A mod that allocates without end runs out of the scripts' memory, not the machine's.
TEST(GameModMemory, AGreedyModEndsNamingTheScript) {
  const ScopedEnv scope = ScopeToThisProcess();
  const ScopedEnv cap("CORVANEX_SCRIPT_MEGABYTES", "256");
  const CModdedGame game("local t = {} while true do t[#t + 1] = {} end", "600");
  ASSERT_GT(game.Pid(), 0);
  EXPECT_EQ(WaitExit(game.Pid(), std::chrono::seconds(240)), 1);
  const std::string errors = game.Errors();
  EXPECT_NE(errors.find("not enough memory"), std::string::npos) << errors;
  EXPECT_NE(errors.find("worldlevel.lua:"), std::string::npos) << errors;
}
