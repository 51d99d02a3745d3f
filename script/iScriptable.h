#pragma once
// An object that Lua may hold. Push puts the object on the Lua stack as a full userdata
// carrying the metatable of its Lua class (CLuaClass<T>::Push does the work).
//
// Lua values keep no count on the object, so every scriptable object is known to a
// process-wide list of live objects: a Lua value whose object has been deleted (by a script
// through another value, or by the program) is recognised as dead instead of being followed.
#include <cstdint>

namespace nScript {

class iScriptable {
 public:
  iScriptable();
  iScriptable(const iScriptable& other);
  iScriptable& operator=(const iScriptable&) { return *this; }
  // Not noexcept, so that bound classes may hold handles (whose destructors may throw).
  virtual ~iScriptable() noexcept(false);

  virtual void Push() = 0;

  // True when the address belongs to a scriptable object that has not been destroyed.
  static bool IsAlive(const iScriptable* object);

  // Distinguishes this object from an earlier one at the same address.
  std::uint64_t m_nScriptSerial;
  // Set for objects made by a script's Class:new: only those may be deleted by a script.
  bool m_bScriptOwned = false;
};

}  // namespace nScript
