#pragma once
// The engine's hosts for tests and benchmarks that build the game's start-up by hand: made, it
// installs every host of the engine as CEngine::Init does (CEngineHosts::Install); gone, it
// removes them (a host another installer put in a slot meanwhile stays). Make it before the
// scenes and managers that ask them, so that it goes after them.
#include "engine/EngineHosts.h"

class CEngineHostsScope {
 public:
  CEngineHostsScope() { CEngineHosts::Install(); }
  ~CEngineHostsScope() { CEngineHosts::Remove(); }
  CEngineHostsScope(const CEngineHostsScope&) = delete;
  CEngineHostsScope& operator=(const CEngineHostsScope&) = delete;
};
