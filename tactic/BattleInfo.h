#pragma once
// A place for battle-wide information; it holds nothing yet.
#include "core/Singleton.h"

class CBattleInfo : public CSingleton<CBattleInfo> {
 public:
  CBattleInfo() = default;
  ~CBattleInfo() noexcept(false) override = default;
};
