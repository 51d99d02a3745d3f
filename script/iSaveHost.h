#pragma once
// What saving and loading a game needs from above the scripting layer: drawing the
// thumbnail, the engine's continent change, the world level's name of the attacking army
// and the on-screen messages. The engine implements it (engine/EngineSaves.cpp) and installs
// it in Serializator::s_pHost; without a host (tools, tests of the scripting layer) saves get
// no thumbnail, messages are not cleared and a load that needs another continent fails.
#include <string>

namespace nScript {

class iSaveHost {
 public:
  virtual ~iSaveHost() = default;

  // Draws the current scene once into a width x height target and returns the picture as a
  // JPEG file. False when nothing could be drawn.
  virtual bool MakeThumbnail(int width, int height, std::string* jpeg) = 0;
  // Stores the save name, resets the input and switches the engine to the continent change
  // for the continent; the rebuilt world level loads the save again.
  virtual void ChangeContinent(int continent, const std::string& saveName) = 0;
  // The world level's name of the army that attacks the hero ("" for none).
  virtual void SetAttackingArmyName(const std::string& name) = 0;
  // Clears the on-screen messages.
  virtual void ClearMessages() = 0;
};

}  // namespace nScript
