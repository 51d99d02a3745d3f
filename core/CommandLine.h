#pragma once
// The command line of the process, kept by the engine from its start to its shutdown.
#include <string>

#include "core/Singleton.h"

namespace nCfg {

// The raw command line as one string (the program's arguments joined with blanks).
class CommandLine : public Singleton<CommandLine> {
 public:
  explicit CommandLine(const std::string& line) : m_sLine(line) {}
  const std::string& Get() const { return m_sLine; }

 private:
  std::string m_sLine;
};

}  // namespace nCfg
