#pragma once
// The game's paths on disk: the executable's directory (with a trailing '/') and the
// resource directory beside it. Created by CreateGamePath, deleted by the shutdown.
#include <string>

#include "core/Singleton.h"

namespace nCfg {

class GamePath : public Singleton<GamePath> {
 public:
  explicit GamePath(const std::string& exeDir) : m_sExeDir(exeDir), m_sResourceDir(exeDir + "Resource/") {}

  const std::string& GetExeDir() const { return m_sExeDir; }
  const std::string& GetResourceDir() const { return m_sResourceDir; }

 private:
  std::string m_sExeDir;
  std::string m_sResourceDir;
};
}  // namespace nCfg

// Creates the paths singleton from the executable's location.
void CreateGamePath();
// Deletes it and clears the instance.
void KillGamePath();
