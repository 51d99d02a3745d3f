#pragma once
// The console: created first by the main function, it keeps the executable's directory
// (where the settings and saved games live) and offers a print operation that writes
// nothing in this program.
#include <string>

#include "core/Singleton.h"
#include "core/UpdateObject.h"

class CConsole : public CSingleton<CConsole>, public CUpdateObject {
 public:
  static constexpr int LINE_COUNT = 200;

  CConsole();

  // Sets the executable's directory (with a trailing '/'); the name itself is not used.
  void SetLogName(const std::string& name);
  void Print(const std::string& /*text*/, int /*value*/) {}

  std::string m_sInputLine;
  std::string m_Lines[LINE_COUNT];
  std::string m_sExeDir;
};

// The directory of a module path, cut after its last '/' (or '\').
std::string DirectoryOfPath(const std::string& path);
