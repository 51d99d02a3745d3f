#pragma once
// What the world level needs from the layers above it: the engine's own settings that the
// options file stores beside the world's choices, the battle's level (the battle layer lies
// above the world), and the deletion of the single screens built in code (the spell book
// among them) when the engine's level goes. The engine implements it
// (engine/EngineWorldHost.h) and installs it at start-up in CHostSlot<IWorldHost>; tests
// install a stand-in (tests/support/FakeWorldHost.h).
struct ST_GRAPHIC_SETTINGS;
class iTacticLevel;

class IWorldHost {
 public:
  static constexpr const char* HOST_NAME = "world host (IWorldHost)";

  virtual ~IWorldHost() = default;
  // Takes the options' texture quality as the engine's own and writes the engine's gamma,
  // tree distances and texture quality into the record.
  virtual void FillEngineSettings(ST_GRAPHIC_SETTINGS& record, int texQuality) = 0;
  // The battle's single level; null when there is none to ask.
  virtual iTacticLevel* GetTacticLevel() = 0;
  // Deletes the single screens built in code; called when the engine's level goes.
  virtual void DeleteCodeScenes() = 0;
};
