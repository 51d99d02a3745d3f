#pragma once
// The engine's answers to what saving and loading a game ask of the layers above the
// scripting layer (script/ScriptHost.h): the thumbnail drawn from the current scene, the
// continent change, the attacking army's name and the on-screen messages. CEngineHosts owns
// the one instance and installs it.
#include <string>

#include "script/ScriptHost.h"

class CEngineScriptHost final : public IScriptHost {
 public:
  // Drawn by the running engine; false without one.
  bool MakeThumbnail(int width, int height, std::string* jpeg) override;
  // Nothing without a running engine.
  void ChangeContinent(int continent, const std::string& saveName) override;
  // The continent's time script and height map are in the file system.
  bool ContinentExists(int continent) override;
  // The world level keeps this name once it exists; until then the host does.
  void SetAttackingArmyName(const std::string& name) override { m_sAttackingArmyName = name; }
  // The message manager's messages, when one exists.
  void ClearMessages() override;

  const std::string& GetAttackingArmyName() const { return m_sAttackingArmyName; }

 private:
  std::string m_sAttackingArmyName;
};
