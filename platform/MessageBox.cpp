#include "platform/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "platform/Platform.h"
#include "platform/QuitEndsProcess.h"
#include "platform/Window.h"

namespace {
std::atomic<MessageBoxHook> g_hook{nullptr};
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "";
  // The box runs its own loop and the message queue waits: a quit request ends the
  // process, with the code of the scope the box was shown in.
  const CQuitEndsProcess quit(CQuitEndsProcess::ActiveExitCode());
  if (MessageBoxHook hook = g_hook.load()) {
    hook(text, caption, type);
    return IDOK;
  }
  if (PlatformHasDisplay()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & MB_ICONERROR) != 0) flags = SDL_MESSAGEBOX_ERROR;
    if (SDL_ShowSimpleMessageBox(flags, caption, text, GetSdlWindow(owner)) == 0) return IDOK;
  }
  // No display, or the box could not be shown: the text must still reach someone.
  std::fprintf(stderr, "[%s] %s\n", caption, text);
  return IDOK;
}
