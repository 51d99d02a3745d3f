#include "engine/GameMain.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ArchiveWriter.h"
#include "core/ErrorLog.h"
#include "core/ProcessGlobals.h"
#include "engine/TimedViews.h"
#include "platform/EventInjection.h"
#include "platform/FirstFrameExit.h"
#include "platform/FrameTimingExit.h"
#include "platform/MessageQueue.h"
#include "platform/VideoModule.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "tests/engine/GameProcessSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

int g_nFrames = 0;
int g_nFrameLimit = 0;
bool g_bQueueEmptyAtFrame = true;
std::vector<WPARAM> g_Commands;

bool CountingFrame() {
  MSG msg{};
  g_bQueueEmptyAtFrame = g_bQueueEmptyAtFrame && !PeekMessage(&msg, PM_NOREMOVE);
  return ++g_nFrames < g_nFrameLimit;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_Commands.push_back(wParam & 0xFFFF);
  return WndProc(hwnd, message, wParam, lParam);
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformInit());
    WNDCLASSEX wc{};
    wc.style = CS_CLASSDC | CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "CorvanexLoopTest";
    ASSERT_TRUE(RegisterClassEx(&wc));
    g_hWnd = CreateWindowEx(0, wc.lpszClassName, "loop", WS_POPUP, 0, 0, 320, 240);
    ASSERT_NE(g_hWnd, nullptr);
    ClearMessageQueue();
    g_bActive = true;
    g_nFrames = 0;
    g_nFrameLimit = 1000000;
    g_bQueueEmptyAtFrame = true;
    g_Commands.clear();
    m_Accel = LoadGameAccelerators();
  }
  void TearDown() override {
    DestroyAcceleratorTable(m_Accel);
    if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    ClearMessageQueue();
    UnregisterClass("CorvanexLoopTest");
    g_bActive = true;
  }
  HACCEL m_Accel = nullptr;
};

}  // namespace

TEST_F(MessageLoopTest, ActiveLoopDrainsTheQueueBeforeEachFrame) {
  for (int i = 0; i < 5; ++i) PostMessage(g_hWnd, WM_USER + i, 0, 0);
  g_nFrameLimit = 3;
  RunMessageLoop(m_Accel, CountingFrame);  // ends when a frame returns false
  EXPECT_EQ(g_nFrames, 3);
  EXPECT_TRUE(g_bQueueEmptyAtFrame);
}

TEST_F(MessageLoopTest, InactiveLoopRunsNoFrames) {
  SendMessage(g_hWnd, WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(g_bActive);
  PostMessage(g_hWnd, WM_USER, 0, 0);
  PostMessage(g_hWnd, WM_CLOSE, 0, 0);  // closing the window quits the loop in either mode
  RunMessageLoop(m_Accel, CountingFrame);
  EXPECT_EQ(g_nFrames, 0);
  g_hWnd = nullptr;  // destroyed by the close
}

TEST_F(MessageLoopTest, ActivationSwitchesTheLoopMode) {
  SendMessage(g_hWnd, WM_ACTIVATEAPP, 0, 0);
  PostMessage(g_hWnd, WM_ACTIVATEAPP, 1, 0);  // back to active: frames run again
  g_nFrameLimit = 2;
  RunMessageLoop(m_Accel, CountingFrame);
  EXPECT_TRUE(g_bActive);
  EXPECT_EQ(g_nFrames, 2);
}

TEST_F(MessageLoopTest, ActivationHidesTheCursorWithoutCountingItDown) {
  const auto deliver = [](InjectedWindowEvent focus) {
    ASSERT_TRUE(InjectWindowEvent(focus));
    MSG msg{};
    while (PeekMessage(&msg, PM_REMOVE)) DispatchMessage(&msg);
  };
  const int count = ShowCursor(TRUE) - 1;  // the display count as the test finds it
  ShowCursor(FALSE);
  for (int cycle = 0; cycle < 3; ++cycle) {
    deliver(InjectedWindowEvent::FocusLost);
    EXPECT_FALSE(g_bActive);
    EXPECT_EQ(IsCursorShowing(), count >= 0) << "another program's cursor, cycle " << cycle;
    deliver(InjectedWindowEvent::FocusGained);
    EXPECT_TRUE(g_bActive);
    EXPECT_FALSE(IsCursorShowing()) << "no cursor over the active game, cycle " << cycle;
  }
  // Activation hid the cursor without moving the count: one show and one hide step from
  // where it was.
  EXPECT_EQ(ShowCursor(TRUE), count + 1);
  EXPECT_EQ(ShowCursor(FALSE), count);
}

TEST_F(MessageLoopTest, AcceleratorsGiveCommandsThatChangeNothing) {
  const auto key = [](UINT message, int vk) { PostMessage(g_hWnd, message, static_cast<WPARAM>(vk), 0); };
  key(WM_KEYDOWN, VK_CONTROL);
  key(WM_KEYDOWN, 'Q');
  key(WM_KEYUP, 'Q');
  key(WM_KEYUP, VK_CONTROL);
  key(WM_SYSKEYDOWN, VK_MENU);
  key(WM_SYSKEYDOWN, VK_RETURN);
  key(WM_SYSKEYUP, VK_RETURN);
  key(WM_KEYUP, VK_MENU);
  key(WM_KEYDOWN, 'Q');  // without Ctrl: an ordinary key
  g_nFrameLimit = 1;
  RunMessageLoop(m_Accel, CountingFrame);
  EXPECT_EQ(g_Commands, (std::vector<WPARAM>{ID_ACCEL_QUIT, ID_ACCEL_FULLSCREEN}));
  EXPECT_TRUE(g_bActive);
  EXPECT_EQ(g_nFrames, 1);  // the loop went on
}


TEST(GameProcess, AStartUpMeasuredFromOutsideEndsAtItsFirstFrame) {
  const TempDir cwd;
  const TempDir out;
  const ScopedEnv scope = ScopeToThisProcess();
  const ScopedEnv measured(FIRST_FRAME_EXIT_VARIABLE, "1");
  const pid_t game = StartGame(cwd.Path(), std::string(CORVANEX_BINARY_DIR) + "/Corvanex", {}, out.Path() / "out.txt");
  const KillsLeftOver guard(game);
  ASSERT_GT(game, 0);
  EXPECT_EQ(WaitExit(game, std::chrono::seconds(120)), 0);
  const std::string line = ReadWholeFile(out.Path() / "out.txt");
  double seconds = -1.0;
  char unit = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "first frame after %lf %c", &seconds, &unit), 2) << line;
  EXPECT_EQ(unit, 's');
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 120.0);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.Path())) << "no error log";
}

// The measuring variables come from outside: a value one of them does not understand is
// named on standard error, and the game runs as usual (here the other variable's measurement
// ends it). Standard output carries the measurement alone: no developer's notes, those of
// the world map's start-up with "-nologo" included.
TEST(GameProcess, AMeasuringValueNotUnderstoodIsToldAndOnlyTheMeasurementIsPrinted) {
  const struct {
    const char* firstFrame;
    const char* timeFrames;
    const char* timeView;
    const char* told;
    const char* printed;
  } cases[] = {
      {"1", "abc", "", "CORVANEX_TIME_FRAMES=\"abc\" is not understood", "first frame after "},
      {"1", "0,0", "", "CORVANEX_TIME_FRAMES=\"0,0\" is not understood", "first frame after "},
      {"3", "30,1", "", "CORVANEX_EXIT_AT_FIRST_FRAME=\"3\" is not understood", "timed 1 frames: "},
      {"1", "", "battle", "CORVANEX_TIME_VIEW=\"battle\" is not understood", "first frame after "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firstFrame) + " / " + c.timeFrames + " / " + c.timeView);
    const TempDir cwd;
    const TempDir out;
    const ScopedEnv scope = ScopeToThisProcess();
    const ScopedEnv firstFrame(FIRST_FRAME_EXIT_VARIABLE, c.firstFrame);
    const ScopedEnv timeFrames(FRAME_TIMING_VARIABLE, c.timeFrames);
    const ScopedEnv timeView(TIMED_VIEW_VARIABLE, c.timeView);
    const pid_t game = StartGame(cwd.Path(), std::string(CORVANEX_BINARY_DIR) + "/Corvanex", out.Path() / "err.txt",
                                 out.Path() / "out.txt", "-nologo");
    const KillsLeftOver guard(game);
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitExit(game, std::chrono::seconds(120)), 0);
    const std::string printed = ReadWholeFile(out.Path() / "out.txt");
    EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "more than the measurement on standard output:\n" << printed;
    const std::string told = ReadWholeFile(out.Path() / "err.txt");
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
}

TEST(GameProcess, FilesGoBesideAnExecutableInADeepFolder) {
  TempDir cwd;
  TempDir base(CORVANEX_BINARY_DIR);  // the temporary folder may not allow running programs
  std::filesystem::path deep = base.Path();
  while (deep.string().size() < 340) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const std::filesystem::path exe = deep / "Corvanex";
  std::filesystem::copy_file(std::filesystem::path(CORVANEX_BINARY_DIR) / "Corvanex", exe);
  ASSERT_GT(exe.string().size(), 300u);
  // The game's archives and its video module go with it, as an install puts them beside the
  // executable.
  for (const auto& entry : std::filesystem::directory_iterator(CORVANEX_BINARY_DIR)) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("Resource", 0) == 0 && entry.path().extension() == ".pak") || name == VIDEO_MODULE_FILE)
      std::filesystem::create_symlink(entry.path(), deep / name);
  }

  const ScopedEnv scope = ScopeToThisProcess();
  const pid_t game = StartGame(cwd.Path(), exe.string());
  const KillsLeftOver guard(game);
  ASSERT_GT(game, 0);
  // The settings file is written before the window opens.
  const std::filesystem::path settings = deep / "graphic.cfg";
  EXPECT_TRUE(WaitForFile(game, settings, std::chrono::seconds(30)));
  kill(game, SIGTERM);
  EXPECT_EQ(WaitExit(game, std::chrono::seconds(30)), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(settings));
  EXPECT_TRUE(std::filesystem::is_directory(deep / "Saves"));
  // Nothing went anywhere else: the folders above hold only the path down to the game.
  for (std::filesystem::path dir = deep.parent_path(); dir != base.Path().parent_path(); dir = dir.parent_path()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_TRUE(entry.is_directory() && deep.string().rfind(entry.path().string(), 0) == 0) << entry.path();
  }
  EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
}


TEST(GameProcess, FatalErrorsNameWhatFailedAndEndAsFailed) {
  struct Case {
    const char* what;
    std::optional<std::string> archive;
    const char* named;  // what the box, standard error and the error log must name
    bool videoModule = true;
    const char* memoryCap = nullptr;  // CORVANEX_SCRIPT_MEGABYTES
  };
  const std::string buildsArchive = ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/Resource0.pak");
  const Case cases[] = {
      {"no archive", std::nullopt, "/Resource0.pak"},
      {"damaged archive", std::string("GRES and nothing that makes an archive"), "/Resource0.pak"},
      {"start-up script error", ArchiveWithFirstScript("error('the first script broke')"),
       "PANIC: unprotected error in call to Lua API ("},
      {"start-up script error without a message", ArchiveWithFirstScript("local broke = true\nerror({})"),
       "PANIC: unprotected error in call to Lua API (LocalTexts.lua:2: (error object is not a string))"},
      {"video module missing at the first video", buildsArchive, "libcorvanex-video.so cannot be loaded", false},
      {"memory cap too small for the scripts", buildsArchive,
       "The scripts' memory cap (CORVANEX_SCRIPT_MEGABYTES=\"0.001\") is too small for the game's scripts", true,
       "0.001"},
  };
  const ScopedEnv scope = ScopeToThisProcess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedEnv> memoryCap;
    if (c.memoryCap != nullptr) memoryCap.emplace("CORVANEX_SCRIPT_MEGABYTES", c.memoryCap);
    const GameFolder game(c.archive, c.videoModule);
    const TempDir cwd;
    const pid_t pid = StartGame(cwd.Path(), game.Exe().string(), game.Errors());
    const KillsLeftOver guard(pid);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(60)), 1);
    // No display: the one box is the "[ERROR]" line on standard error.
    const std::string errors = ReadWholeFile(game.Errors());
    EXPECT_EQ(Count(errors, "[ERROR] "), 1u) << errors;
    EXPECT_EQ(Count(errors, "[Error] "), 0u) << "no crash-looking box: " << errors;
    EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
    // The sound device is closed on the way out: the sound library finds nothing left open.
    EXPECT_EQ(errors.find("alc_cleanup"), std::string::npos) << errors;
    const std::string log = ReadWholeFile(cwd.Path() / GetErrorLogName());
    EXPECT_NE(log.find(c.named), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed with error at address"), std::string::npos) << log;
  }
}



namespace {

// A copy of the game started in a folder of its own, with the given X display, and killed if
// the test leaves before it ends.
class StartedCopy {
 public:
  explicit StartedCopy(const char* display) : m_Game(GameFolder::WithTheBuildsArchives()) {
    const ScopedEnv env("DISPLAY", display);
    m_Pid = StartGame(m_Cwd.Path(), m_Game->Exe().string(), m_Game->Errors());
    m_Guard.emplace(m_Pid);
  }
  pid_t Pid() const { return m_Pid; }
  const GameFolder& Game() const { return *m_Game; }
  // Nothing went wrong: no error log was written in the working folder.
  bool WroteNoErrorLog() const { return std::filesystem::is_empty(m_Cwd.Path()); }
  // True once the copy has gone past the single-instance check into its start-up.
  bool Starts() const { return WaitForFile(m_Pid, m_Game->Settings(), std::chrono::seconds(60)); }
  bool StillRuns() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // Closing the window (the system's quit request) ends the copy normally.
  int Close() const {
    kill(m_Pid, SIGTERM);
    return WaitExit(m_Pid, std::chrono::seconds(60));
  }

 private:
  std::unique_ptr<GameFolder> m_Game;
  TempDir m_Cwd;
  pid_t m_Pid = -1;
  std::optional<KillsLeftOver> m_Guard;
};

constexpr const char* ONE_RUNS = "Corvanex is already running for this user on this display.";

}  // namespace

// (The display is only a name to the copies here: they draw offscreen.)
TEST(GameProcess, CopiesOnDifferentDisplaysBothRun) {
  const ScopedEnv scope = ScopeToThisProcess();  // the copies inherit it
  const StartedCopy first(":71");
  ASSERT_GT(first.Pid(), 0);
  ASSERT_TRUE(first.Starts());
  const StartedCopy second(":72.0");
  ASSERT_GT(second.Pid(), 0);
  EXPECT_TRUE(second.Starts()) << ReadWholeFile(second.Game().Errors());
  EXPECT_TRUE(first.StillRuns());
  EXPECT_EQ(second.Close(), 0);
  EXPECT_EQ(first.Close(), 0);
  for (const StartedCopy* copy : {&first, &second}) {
    EXPECT_EQ(ReadWholeFile(copy->Game().Errors()).find(ONE_RUNS), std::string::npos);
    EXPECT_TRUE(copy->WroteNoErrorLog());
  }
}

TEST(GameProcess, ASecondCopyOnTheSameDisplaySaysThatOneRunsAndEnds) {
  const ScopedEnv scope = ScopeToThisProcess();
  const StartedCopy first(":73");
  ASSERT_GT(first.Pid(), 0);
  ASSERT_TRUE(first.Starts());
  // Another screen of the same display is the same display.
  const StartedCopy second(":73.1");
  ASSERT_GT(second.Pid(), 0);
  EXPECT_EQ(WaitExit(second.Pid(), std::chrono::seconds(60)), 0);
  // No display to show a box on: the player is told on standard error, once.
  const std::string errors = ReadWholeFile(second.Game().Errors());
  EXPECT_EQ(Count(errors, std::string("Corvanex: ") + ONE_RUNS + "\n"), 1u) << errors;
  EXPECT_FALSE(std::filesystem::exists(second.Game().Settings())) << "the second copy went on starting";
  EXPECT_TRUE(second.WroteNoErrorLog()) << "being told that one runs is no error";
  EXPECT_TRUE(first.StillRuns());
  EXPECT_EQ(first.Close(), 0);
  EXPECT_TRUE(first.WroteNoErrorLog());
}

TEST(GameProcess, ACopyKilledWhileRunningDoesNotBlockTheNext) {
  const ScopedEnv scope = ScopeToThisProcess();
  const StartedCopy killed(":74");
  ASSERT_GT(killed.Pid(), 0);
  ASSERT_TRUE(killed.Starts());
  kill(killed.Pid(), SIGKILL);
  EXPECT_EQ(WaitExit(killed.Pid(), std::chrono::seconds(60)), 128 + SIGKILL);
  const StartedCopy next(":74");
  ASSERT_GT(next.Pid(), 0);
  EXPECT_TRUE(next.Starts()) << ReadWholeFile(next.Game().Errors());
  EXPECT_EQ(next.Close(), 0);
}

// A mod's archive replaces the first start-up script with one that tries what reaches past
// the game: each try is refused and the script goes on past its pcall; the last try, made
// without one, ends the game with an error naming the call. Nothing was run, written,
// removed or renamed.
TEST(GameProcess, AModsScriptCannotReachPastTheGame) {
  const GameFolder game(ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/Resource0.pak"));
  const std::string dir = game.Exe().parent_path().string() + "/";
  const std::string script = "local D = '" + dir + R"('
local tries = {
  function() os.execute('touch ' .. D .. 'ran') end,
  function() io.popen('touch ' .. D .. 'ran') end,
  function() os.exit(0) end,
  function() package.loadlib('libc.so.6', 'system') end,
  function() io.open(D .. 'written', 'w') end,
  function() io.output(D .. 'written') end,
  function() os.remove(D .. 'Resource0.pak') end,
  function() os.rename(D .. 'Resource0.pak', D .. 'moved') end,
  function() os.tmpname() end,
}
local refused = 0
for _, try in ipairs(tries) do
  local ok, message = pcall(try)
  if not ok and message:find('not available to the game', 1, true) then refused = refused + 1 end
end
if refused ~= #tries then error(refused .. ' of ' .. #tries .. ' refused') end
os.execute('touch ' .. D .. 'ran')
)";
  std::ofstream(dir + "Resource1.pak", std::ios::binary) << ArchiveWithFirstScript(script);
  const TempDir cwd;
  const ScopedEnv scope = ScopeToThisProcess();
  const pid_t pid = StartGame(cwd.Path(), game.Exe().string(), game.Errors());
  const KillsLeftOver guard(pid);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, std::chrono::seconds(60)), 1);
  const std::string errors = ReadWholeFile(game.Errors());
  EXPECT_NE(errors.find("os.execute: not available to the game's scripts"), std::string::npos) << errors;
  for (const char* made : {"ran", "written", "moved"}) EXPECT_FALSE(std::filesystem::exists(dir + made)) << made;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + "Resource0.pak"));
}

TEST(GameProcess, AQuitRequestDuringStartUpEndsTheGameAtOnce) {
  // The first start-up script never ends.
  const GameFolder game(ArchiveWithFirstScript("while true do end"));
  const TempDir cwd;
  const ScopedEnv scope = ScopeToThisProcess();
  const pid_t pid = StartGame(cwd.Path(), game.Exe().string());
  const KillsLeftOver guard(pid);
  ASSERT_GT(pid, 0);
  // The settings file is written early in start-up, before the scripts run.
  ASSERT_TRUE(WaitForFile(pid, game.Exe().parent_path() / "graphic.cfg", std::chrono::seconds(30)));
  kill(pid, SIGTERM);
  const int exitCode = WaitExit(pid, std::chrono::seconds(30));
  EXPECT_EQ(exitCode, 0) << "the quit request waited for a start-up that never ends";
  EXPECT_TRUE(std::filesystem::is_empty(cwd.Path())) << "no error";
}

namespace {

// The names of a process's threads by thread id; empty once it has ended.
std::vector<std::pair<pid_t, std::string>> Threads(pid_t pid) {
  std::vector<std::pair<pid_t, std::string>> threads;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
    std::string name = ReadWholeFile(entry.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    threads.emplace_back(static_cast<pid_t>(std::stol(entry.path().filename().string())), name);
  }
  return threads;
}

bool HasRendererThread(pid_t pid) {
  for (const auto& thread : Threads(pid))
    if (thread.second.rfind("llvmpipe", 0) == 0) return true;
  return false;
}

std::string CpuList(const cpu_set_t& set) {
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
  return list;
}

}  // namespace

TEST(GameProcess, EveryThreadKeepsTheProcessorsTheGameWasStartedOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 4) GTEST_SKIP() << "fewer than four processors";
  // The last two processors this test may use, as `taskset -c` would give them.
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && CPU_COUNT(&two) < 2; --cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two);

  const TempDir cwd;
  const ScopedEnv scope = ScopeToThisProcess();
  const ScopedEnv renderer("LP_NUM_THREADS", "2");  // the software renderer works in threads of its own
  // A started program takes the processors of the thread that starts it.
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const pid_t game = StartGame(cwd.Path());
  sched_setaffinity(0, sizeof allowed, &allowed);
  const KillsLeftOver guard(game);
  ASSERT_GT(game, 0);

  // The renderer's threads come with the device, after the start-up pinned whatever it pins.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const auto ended = [game] {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(game), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == game;
  };
  while (!HasRendererThread(game) && !ended() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(HasRendererThread(game)) << "no renderer thread came";
  // No thread lost a processor it was given. The main thread and the renderer's run on those
  // two alone; a helper thread of the graphics library may widen its own set (Mesa's shader
  // cache writer asks for every processor).
  for (const auto& [tid, name] : Threads(game)) {
    cpu_set_t now;
    if (sched_getaffinity(tid, sizeof now, &now) != 0) continue;  // the thread ended meanwhile
    cpu_set_t kept;
    CPU_AND(&kept, &now, &two);
    EXPECT_TRUE(CPU_EQUAL(&kept, &two)) << "thread " << name << " runs on " << CpuList(now) << ", not on "
                                        << CpuList(two);
    if (tid == game || name.rfind("llvmpipe", 0) == 0)
      EXPECT_TRUE(CPU_EQUAL(&now, &two)) << "thread " << name << " runs on " << CpuList(now) << ", not on "
                                         << CpuList(two) << " alone";
  }
  kill(game, SIGTERM);
  EXPECT_EQ(WaitExit(game, std::chrono::seconds(60)), 0);
}
