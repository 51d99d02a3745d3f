#pragma once
// Lets scripts make named icons blink: the one Lua object "IconBlinker", with the methods
// Blink(icon name, texture name) and Unblink(icon name) called with the colon form. Names
// that no icon was added under are ignored. It never owns the icons.
#include <map>
#include <string>

#include "core/Singleton.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CIcon;

class IconBlinker : public nScript::iScriptable, public Singleton<IconBlinker> {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<IconBlinker>* LuaMethods();

  // Becomes the instance and the Lua global "IconBlinker" (the Lua state must exist).
  IconBlinker();
  ~IconBlinker() noexcept(false) override;

  void Push() override { CLuaClass<IconBlinker>::Push(this); }

  void Add(const std::string& name, CIcon* icon) { m_Icons[name] = icon; }

  int Blink(nScript::TableGet& args);
  int Unblink(nScript::TableGet& args);

  std::map<std::string, CIcon*> m_Icons;

 private:
  CIcon* Find(const std::string& name) const;
};
