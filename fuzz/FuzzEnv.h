#pragma once
// What the fuzz targets share: a private temporary folder that stands for the game's
// directory (one per process, so runs side by side never share files), and writing one
// input into a file there; and a finding, told on standard error and ended as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GamePath.h"
#include "tests/support/TempDir.h"

class CFuzzEnv {
 public:
  explicit CFuzzEnv(const char* target)
      : m_Folder(std::filesystem::temp_directory_path(), "corvanex-fuzz-" + std::string(target)),
        m_sDir(m_Folder.Dir()) {
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_sDir);
  }

  // Writes the input as the named file and returns its full path.
  std::string Put(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    const std::string path = m_sDir + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
  }

  const std::string& Dir() const { return m_sDir; }

 private:
  TempDir m_Folder;
  std::string m_sDir;
};

// A target's own finding: the condition failed, so the input shows a fault.
inline void FuzzCheck(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}
