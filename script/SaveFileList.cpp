#include "script/SaveFileList.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace nScript {
namespace {

struct SaveEntry {
  std::string name;
  std::uint32_t timeLow;
  std::uint32_t timeHigh;

  std::uint64_t Time() const { return (static_cast<std::uint64_t>(timeHigh) << 32) | timeLow; }
};

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ListSaveFiles(const std::string& folder, bool skipAutoSaves) {
  std::vector<SaveEntry> entries;
  entries.reserve(32);
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (fnmatch("game*.sav", entry->d_name, 0) != 0) continue;
      const std::string path = folder + entry->d_name;
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::string name = entry->d_name;
      const std::string::size_type dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
      if (skipAutoSaves && (name == "game0" || name == "game00")) continue;
      if (!FileExists(folder + name + ".bmp")) continue;
      // Nanoseconds since the epoch: later files have larger values, as with FILETIME.
      const std::uint64_t time = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                                 static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
      entries.push_back({name, static_cast<std::uint32_t>(time), static_cast<std::uint32_t>(time >> 32)});
    }
    closedir(dir);
  }
  std::sort(entries.begin(), entries.end(),
            [](const SaveEntry& a, const SaveEntry& b) { return a.Time() > b.Time(); });
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (SaveEntry& e : entries) names.push_back(std::move(e.name));
  return names;
}

}  // namespace nScript
