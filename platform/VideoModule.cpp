#include "platform/VideoModule.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/Process.h"

namespace {

struct SLoaded {
  const SVideoModule* module = nullptr;
  std::string error;
};

SLoaded Load() {
  // The executable's own folder, never a path from the environment or the content.
  const std::string exe = GetModuleFileName();
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {nullptr, "the executable's folder is unknown"};
  const std::string path = exe.substr(0, slash + 1) + VIDEO_MODULE_FILE;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return {nullptr, "the video module " + path + " cannot be loaded (" + (reason != nullptr ? reason : "?") + ")"};
  }
  using Entry = const SVideoModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, VIDEO_MODULE_ENTRY));
  const SVideoModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != VIDEO_MODULE_VERSION || module->newPicture == nullptr ||
      module->newTrack == nullptr) {
    dlclose(handle);
    return {nullptr, "the video module " + path + " does not belong to this build"};
  }
  // Kept open for the rest of the process: its objects may live until the end.
  return {module, {}};
}

}  // namespace

const SVideoModule* OpenVideoModule(std::string* error) {
  static std::once_flag once;
  static SLoaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (loaded.module == nullptr && error != nullptr) *error = loaded.error;
  return loaded.module;
}
