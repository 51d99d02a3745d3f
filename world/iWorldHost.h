#pragma once
// What the world level needs from the engine above it: the engine's own settings that the
// options file stores beside the world's choices. The engine implements it
// (engine/EngineSettings.cpp) and installs it in CWorldLevel::s_pHost at start-up; a world
// level that saves its options without a host refuses with an error.
#include "core/GraphicSettings.h"

class iWorldHost {
 public:
  virtual ~iWorldHost() = default;
  // Takes the options' texture quality as the engine's own and writes the engine's gamma,
  // tree distances and texture quality into the record.
  virtual void FillEngineSettings(ST_GRAPHIC_SETTINGS& record, int texQuality) = 0;
};
