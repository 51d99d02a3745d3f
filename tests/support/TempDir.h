#pragma once
// The one temporary-folder helper of the tests, fuzz targets and benchmarks: a fresh
// directory, removed with everything in it at the end. ScopedCwd also makes it the
// working directory (the error log is written there).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDir {
 public:
  // In the system's temporary folder, or under another folder (one that allows running
  // programs, for tests that start executables they write).
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path(),
                   const std::string& prefix = "corvanex-test") {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_Path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_Path; }
  // The directory with a trailing '/', as the engine keeps its directories.
  std::string Dir() const { return m_Path.string() + "/"; }

 private:
  std::filesystem::path m_Path;
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir) : m_Old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(m_Old); }

 private:
  std::filesystem::path m_Old;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
