#pragma once
// Registers, once, every class that the scripts can create or receive, in a fixed order, and
// then runs the script "MainInit". The engine's script set-up makes one for the duration of
// the set-up, so every new Lua state gets the whole list again.
#include "core/GameObject.h"

class CLuaInit : public CGameObject {
 public:
  CLuaInit() = default;

  // The table objects, the class tables, then "MainInit". A second call does nothing.
  void RegisterAll();

  bool IsPending() const { return m_bFirstRun; }

 private:
  bool m_bFirstRun = true;
};
