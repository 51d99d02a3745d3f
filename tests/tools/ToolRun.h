#pragma once
// The project's tools run as programs by the tests: the exit status and what they wrote to
// standard output and standard error; and a small continent description that
// corvanex-terrain turns into every terrain file in a fraction of a second.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

struct SToolRun {
  int m_nExitCode = -1;
  std::string m_sOut, m_sError;
};

// Runs the tool of the build folder with the arguments; its output goes to files in scratch.
inline SToolRun RunTool(const TempDir& scratch, const char* tool, const std::vector<std::string>& args) {
  std::string command = std::string("'" CORVANEX_BINARY_DIR "/") + tool + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const std::filesystem::path out = scratch.Path() / "stdout.txt", err = scratch.Path() / "stderr.txt";
  command += " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

// A small continent that makes every file in a fraction of a second.
inline constexpr char kTerrainToolDescription[] =
    "# test continent\n"
    "name Tiny_1\n"
    "seed 7\n"
    "extent -100 -100 200\n"
    "ground 10 2\n"
    "coast 40 20 30\n"
    "hill 30 30 50 25\n"
    "lake -20 40 30 6\n"
    "valley 0 -80 60 60 20 5\n"
    "mesh 16\n"
    "reflection 16\n"
    "radii 10 20\n"
    "koeff 1 0.5\n";
