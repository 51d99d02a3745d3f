#include "gui/IconBlinker.h"

#include "gui/Icon.h"

const ST_LUA_METHOD<IconBlinker>* IconBlinker::LuaMethods() {
  static const ST_LUA_METHOD<IconBlinker> methods[] = {
      {"Blink", &IconBlinker::Blink},
      {"Unblink", &IconBlinker::Unblink},
      {nullptr, nullptr},
  };
  return methods;
}

IconBlinker::IconBlinker() {
  m_instance = this;
  CLuaClass<IconBlinker>::RegisterObject("IconBlinker", this);
}

IconBlinker::~IconBlinker() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
}

CIcon* IconBlinker::Find(const std::string& name) const {
  const auto it = m_Icons.find(name);
  return it != m_Icons.end() ? it->second : nullptr;
}

int IconBlinker::Blink(nScript::TableGet& args) {
  if (CIcon* icon = Find(args.GetString(1))) icon->Blink(args.GetString(2));
  return 0;
}

int IconBlinker::Unblink(nScript::TableGet& args) {
  if (CIcon* icon = Find(args.GetString(1))) icon->Unblink();
  return 0;
}
