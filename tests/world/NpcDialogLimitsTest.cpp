// The program's read of Dialog.IsActive stays inside the scripts' time budget: a mod's Dialog
// may be a proxy whose __index never returns, and the read must then end with the budget's
// error naming the script, as a call of the script's own would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "script/ScriptWatchdog.h"
#include "tests/support/FakeRenderHost.h"
#include "tests/support/ScopedEnv.h"
#include "tests/world/NpcTestEnv.h"

namespace {

constexpr double BUDGET_SECONDS = 0.3;
// How long the child waits for the budget's end before it gives up on its own: far past the
// budget and the watchdog's margin, so that only a read that is never stopped reaches it.
constexpr int GIVE_UP_SECONDS = 20;

// Standard input becomes a pipe that stays open and never carries a byte: a read blocks.
void StdinThatNeverAnswers() {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) != STDIN_FILENO) std::abort();
}

// Ends the child with its own message when the read was never stopped, so that the test
// fails by its check instead of waiting for good. Straight to the descriptor: the stuck read
// holds the standard input's lock, which a flush of all streams would wait for.
void GiveUpLater() {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(GIVE_UP_SECONDS));
    constexpr char MESSAGE[] = "the read of Dialog.IsActive was never stopped\n";
    if (write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1) < 0) _exit(3);
    _exit(2);
  }).detach();
}

}  // namespace

TEST(NpcDialogLimitsDeathTest, AnEndlessDialogProxyEndsAtTheBudgetNamingTheScript) {
  const struct {
    const char* what;
    const char* loop;
  } cases[] = {
      {"a loop", "while true do end"},
      {"a read that never gets a byte", "while true do io.read() end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
          StdinThatNeverAnswers();
          GiveUpLater();
          const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.3");
          CFakeRenderHost renderHost;
          CScriptEnv lua;
          g_pfnConsoleOutput = WriteToStderr;
          RegisterNpcClass();
          RegisterNPCListClass();
          lua.Run(
              "NPC = { Brenna = { ViewDistance = 5, Enabled = true, Animation = { Action = {}, Talk = {} } } }"
              "npcEntry = {'Brenna', {0, 0, 0}, 0, ''}");
          CNpcFlatGround ground;
          iHeightMap::SetInstance(&ground);
          const CHero hero("Warrior");
          const CNpc brenna(nScript::Table("npcEntry"), nullptr, nullptr);
          const std::string proxy =
              std::string("\nDialog = setmetatable({}, { __index = function()\n  ") + c.loop + "\nend })";
          lua.VM().DoBuffer(proxy.data(), static_cast<int>(proxy.size()), "@mods/dialog.lua");
          brenna.IsActive();
        },
        testing::ExitedWithCode(1), "mods/dialog.lua:3: ran longer than 0.3 s");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, BUDGET_SECONDS + nScript::CScriptWatchdog::MARGIN_SECONDS + 1.5);
  }
}
