#include "script/ScriptSource.h"

#include "core/BaseFileEntry.h"

namespace nScript {

std::string ReadScriptSource(const std::string& path) {
  const fs::BaseFileEntry<fs::DeleteClearer> file(path);
  return std::string(file.m_pData, static_cast<std::size_t>(file.m_nSize));
}

}  // namespace nScript
