/*
 * Derives the executable's directory from the module path.
 */
#include "core/Console.h"

#include "platform/Process.h"

CConsole::CConsole() : m_sExeDir(DirectoryOfPath(GetModuleFileName())) {}

void CConsole::SetLogName(const std::string& /*name*/) { m_sExeDir = DirectoryOfPath(GetModuleFileName()); }

std::string DirectoryOfPath(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  // A bare file name has no directory and gives the current one.
  if (cut == std::string::npos) return "./";
  return path.substr(0, cut + 1);
}
