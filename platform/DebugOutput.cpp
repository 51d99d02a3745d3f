#include "platform/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<DebugOutputHook> g_hook{nullptr};
}  // namespace

void SetDebugOutputHook(DebugOutputHook hook) { g_hook.store(hook); }

void OutputDebugString(const char* text) {
  if (text == nullptr) return;
  if (DebugOutputHook hook = g_hook.load()) {
    hook(text);
    return;
  }
  if (std::getenv("CORVANEX_DEBUG_OUTPUT") != nullptr) std::fputs(text, stderr);
}
