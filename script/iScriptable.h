#pragma once
// An object that Lua may hold. Push puts the object on the Lua stack as a full userdata
// carrying the metatable of its Lua class (CLuaClass<T>::Push does the work).
//
// Lua values keep no count on the object, so every scriptable object owns a slot of a
// process-wide table while it lives. A Lua value records the slot and the slot's generation;
// the generation changes when the object is destroyed, so a value whose object has been
// deleted (by a script through another value, or by the program) is recognised as dead
// instead of being followed, even when a new object has taken the same address or slot.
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

  // The object when it still lives in that slot and generation and no script has asked for
  // its deletion; else null.
  static iScriptable* Live(const iScriptable* object, std::uint32_t slot, std::uint32_t generation) {
    return Exists(object, slot, generation) && !object->m_bDeletePending ? m_pSlots[slot].object : nullptr;
  }
  // True while the object lives in that slot and generation, whether or not a delete waits.
  static bool Exists(const iScriptable* object, std::uint32_t slot, std::uint32_t generation) {
    return object != nullptr && slot < m_nSlotCount && m_pSlots[slot].object == object &&
           m_pSlots[slot].generation == generation;
  }

  // The slot this object holds while it lives, and that slot's generation.
  std::uint32_t m_nScriptSlot = 0;
  std::uint32_t m_nScriptGeneration = 0;
  // Set for objects made by a script's Class:new: only those may be deleted by a script.
  bool m_bScriptOwned = false;
  // How many method calls from Lua are running on this object. A script's delete while one
  // runs only marks the object; the last of those calls to return deletes it.
  int m_nScriptCalls = 0;
  bool m_bDeletePending = false;

 private:
  struct ST_SLOT {
    iScriptable* object;       // null while the slot is free
    std::uint32_t generation;  // changes every time the slot is given up
    std::uint32_t nextFree;    // the next free slot while this one is free
  };

  // Plain data, initialised before any constructor runs: scriptable objects may be made by
  // static initialisers of other files and outlive this file's statics.
  static inline ST_SLOT* m_pSlots = nullptr;
  static inline std::uint32_t m_nSlotCount = 0;
  static inline std::uint32_t m_nSlotCapacity = 0;
  static inline std::uint32_t m_nFirstFree = UINT32_MAX;

  void TakeSlot();
};

}  // namespace nScript
