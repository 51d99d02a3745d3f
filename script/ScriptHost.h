#pragma once
// What saving and loading a game (script/Serializator) needs from above the scripting layer:
// drawing the thumbnail, the engine's continent change and whether a continent exists, the world level's name of the
// attacking army and the on-screen messages. The engine implements it
// (engine/EngineScriptHost.h) and installs it at start-up in CHostSlot<IScriptHost>; tests
// and tools that save or load install a stand-in (tests/support/FakeScriptHost.h).
#include <string>

class IScriptHost {
 public:
  static constexpr const char* HOST_NAME = "script host (IScriptHost)";

  virtual ~IScriptHost() = default;

  // Draws the current scene once into a width x height target and returns the picture as a
  // JPEG file. False when nothing could be drawn (the save then has no thumbnail).
  virtual bool MakeThumbnail(int width, int height, std::string* jpeg) = 0;
  // Stores the save name, resets the input and switches the engine to the continent change
  // for the continent; the rebuilt world level loads the save again.
  virtual void ChangeContinent(int continent, const std::string& saveName) = 0;
  // Whether the content holds the files of the continent of that number, so that a change
  // to it can be asked for.
  virtual bool ContinentExists(int continent) = 0;
  // The world level's name of the army that attacks the hero ("" for none).
  virtual void SetAttackingArmyName(const std::string& name) = 0;
  // Clears the on-screen messages.
  virtual void ClearMessages() = 0;
};
