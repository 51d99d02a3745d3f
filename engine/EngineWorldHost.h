#pragma once
// The engine's answers to the world level (world/WorldHost.h): the engine's gamma, tree
// distances and texture quality for the options file, the battle's single level, and the
// screens built in code that go with the engine's level. Installed by CEngineHosts.
#include "world/WorldHost.h"

class CEngineWorldHost final : public IWorldHost {
 public:
  // The battle's single level, made when first asked for; the engine asks for it too.
  static iTacticLevel* BattleLevel();

  // Without an engine the record keeps what it holds.
  void FillEngineSettings(ST_GRAPHIC_SETTINGS& record, int texQuality) override;
  iTacticLevel* GetTacticLevel() override { return BattleLevel(); }
  void DeleteCodeScenes() override;
};
