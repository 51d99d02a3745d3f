// A game killed while it saves: a child process keeps saving a large table over an existing
// save and is killed at varying moments; every time the save on disk is either the old one
// or a new one, whole, and loads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "script/ScriptWatchdog.h"
#include "script/Serializator.h"
#include "tests/script/SerializatorTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

// A table of `n` entries whose check field says how many there are.
const char* const BIG_STATE = R"(
function makeState(n, mark)
  local s = {mark = mark, count = n, items = {}}
  for i = 1, n do s.items[i] = {name = "item" .. i, value = i * 0.5, flag = i % 2 == 0} end
  return s
end
function wholeState(s)
  if type(s) ~= "table" or type(s.items) ~= "table" then return false end
  local n = 0
  for i, item in pairs(s.items) do
    if item.name ~= "item" .. i or item.value ~= i * 0.5 then return false end
    n = n + 1
  end
  return n == s.count
end)";

}  // namespace

TEST(SerializatorKillTest, SaveKilledHalfWayLeavesAWholeSave) {
  CSaveGameEnv env;
  env.m_Script.Run(BIG_STATE);
  env.m_Script.Run("Serialize = makeState(200, 'old')");
  env.m_Serializator.Save("game1");

  int newSaves = 0;
  // Kill moments from early in the first save to several saves in. The first three rounds
  // kill after a delay alone, wherever the save then is; the last three wait until the child
  // reports a finished save first, so that some kills surely come after one, however slowly
  // the machine runs.
  const int delaysMs[] = {15, 60, 150, 15, 60, 150};
  for (int round = 0; round < 6; ++round) {
    int finished[2];
    ASSERT_EQ(pipe(finished), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(finished[0]);
      // The child saves without end; only the kill stops it.
      for (int i = 0;; ++i) {
        env.m_Script.Run(("Serialize = makeState(1500, 'new" + std::to_string(i) + "')").c_str());
        env.m_Serializator.Save("game1");
        const char done = 1;
        if (write(finished[1], &done, 1) != 1) _exit(1);
      }
    }
    close(finished[1]);
    if (round >= 3) {
      char done = 0;
      ASSERT_EQ(read(finished[0], &done, 1), 1) << "the child ended before it saved";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[round]));
    kill(child, SIGKILL);
    close(finished[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    env.m_Script.Run("Serialize = {}");
    env.m_Serializator.Load("game1");
    EXPECT_EQ(env.m_Script.Eval("tostring(wholeState(Serialize))"), "true") << "round " << round;
    if (env.m_Script.Eval("Serialize.mark") != "old") ++newSaves;
  }
  // Some kills came after a finished save.
  EXPECT_GT(newSaves, 0);
}

// The scripts' watchdog ends the process with _exit from its own thread, wherever the main
// thread is: a save under way then is cut as a kill would cut it, and the save on disk stays
// the old one or a new one, whole.
TEST(SerializatorKillTest, SaveCutByTheScriptsWatchdogLeavesAWholeSave) {
  CSaveGameEnv env;
  env.m_Script.Run(BIG_STATE);
  env.m_Script.Run("Serialize = makeState(200, 'old')");
  env.m_Serializator.Save("game1");
  const TempDir logs;  // the watchdog's error log goes to the working folder
  // Budgets that move the end across the save's steps.
  const double budgets[] = {0.0, 0.013, 0.029, 0.047, 0.071, 0.11};
  for (const double budget : budgets) {
    SCOPED_TRACE(budget);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(logs.Dir().c_str()) != 0) _exit(2);
      // A call from the program that never comes back: it saves without end.
      nScript::CScriptWatchdog watchdog(env.m_Script.L(), budget, [](lua_State*, lua_Debug*) {});
      watchdog.CallStarted(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
      for (int i = 0;; ++i) {
        env.m_Script.Run(("Serialize = makeState(1500, 'new" + std::to_string(i) + "')").c_str());
        env.m_Serializator.Save("game1");
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "ended as a script over its budget";
    env.m_Script.Run("Serialize = {}");
    env.m_Serializator.Load("game1");
    EXPECT_EQ(env.m_Script.Eval("tostring(wholeState(Serialize))"), "true");
  }
}
