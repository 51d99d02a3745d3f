#include "platform/MessageBox.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/BoxText.h"
#include "platform/ControlCharacters.h"
#include "platform/Platform.h"
#include "platform/QuitEndsProcess.h"
#include "platform/Window.h"

namespace {
std::atomic<MessageBoxHook> g_hook{nullptr};

// SDL shows a box on X11 from a child it forks, and waits for that child. A quit request
// while the box is up ends this process at once (CQuitEndsProcess); the box's child must end
// with it instead of staying on screen with what it inherited. While a box is shown, this
// holds the id of the process showing it, and a child forked then dies with that process.
std::atomic<pid_t> g_BoxParent{0};

void EndWithTheBoxParent() {
  const pid_t parent = g_BoxParent.load();
  if (parent == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent ended between the fork and the line above: no signal will come.
  if (getppid() != parent) _exit(1);
}

// The time boxes were up: the boxes up now (on any thread) and since when, and the seconds
// of the boxes closed.
std::mutex g_BoxTimeMutex;
int g_nBoxesUp = 0;
double g_fBoxesUpSince = 0.0;
double g_fBoxSecondsClosed = 0.0;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void NoteBoxTime(bool up) {
  const std::lock_guard<std::mutex> lock(g_BoxTimeMutex);
  if (up && g_nBoxesUp++ == 0) g_fBoxesUpSince = SteadySeconds();
  if (!up && --g_nBoxesUp == 0) g_fBoxSecondsClosed += SteadySeconds() - g_fBoxesUpSince;
}

// Marks the box's time for the children forked in it.
class CBoxChildren {
 public:
  CBoxChildren() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, EndWithTheBoxParent); });
    g_BoxParent.store(getpid());
    NoteBoxTime(true);
  }
  ~CBoxChildren() {
    NoteBoxTime(false);
    g_BoxParent.store(0);
  }
  CBoxChildren(const CBoxChildren&) = delete;
  CBoxChildren& operator=(const CBoxChildren&) = delete;
};

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

bool MessageBoxShowing() { return g_BoxParent.load() != 0; }

double MessageBoxSeconds() {
  const std::lock_guard<std::mutex> lock(g_BoxTimeMutex);
  return g_fBoxSecondsClosed + (g_nBoxesUp > 0 ? SteadySeconds() - g_fBoxesUpSince : 0.0);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "";
  // The box runs its own loop and the message queue waits: a quit request ends the
  // process, with the code of the scope the box was shown in.
  const CQuitEndsProcess quit(CQuitEndsProcess::ActiveExitCode());
  const CBoxChildren children;
  // Control characters are shown, never sent: the text may come from a script.
  const std::string shown = ShowControlCharacters(text);
  const std::string title = ShowControlCharacters(caption);
  if (MessageBoxHook hook = g_hook.load()) {
    hook(shown.c_str(), title.c_str(), type);
    return IDOK;
  }
  if (PlatformHasDisplay()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & MB_ICONERROR) != 0) flags = SDL_MESSAGEBOX_ERROR;
    const std::string boxText = FitTextToBox(shown, "...");
    if (SDL_ShowSimpleMessageBox(flags, title.c_str(), boxText.c_str(), GetSdlWindow(owner)) == 0) return IDOK;
  }
  // No display, or the box could not be shown: the whole text must still reach someone.
  std::fprintf(stderr, "[%s] %s\n", title.c_str(), shown.c_str());
  return IDOK;
}
