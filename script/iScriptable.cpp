/*
 * Gives every scriptable object a slot in a growing table and chains the slots given up into a
 * free list, which is used before the table grows.
 */
#include "script/iScriptable.h"

#include <cstdlib>
#include <new>

namespace nScript {

iScriptable::iScriptable() { TakeSlot(); }

iScriptable::iScriptable(const iScriptable& /*other*/) { TakeSlot(); }

iScriptable::~iScriptable() noexcept(false) {
  ST_SLOT& entry = m_pSlots[m_nScriptSlot];
  entry.object = nullptr;
  // Values that recorded the old generation now fail Exists, even after the slot is reused.
  ++entry.generation;
  entry.nextFree = m_nFirstFree;
  m_nFirstFree = m_nScriptSlot;
}

void iScriptable::TakeSlot() {
  if (m_nFirstFree == UINT32_MAX) {
    if (m_nSlotCount == m_nSlotCapacity) {
      const std::uint32_t capacity = m_nSlotCapacity == 0 ? 256 : m_nSlotCapacity * 2;
      // Doubling 2^31 wraps to 0, which this test catches.
      if (capacity <= m_nSlotCapacity) throw std::bad_alloc();
      void* grown = std::realloc(m_pSlots, sizeof(ST_SLOT) * capacity);
      if (grown == nullptr) throw std::bad_alloc();
      m_pSlots = static_cast<ST_SLOT*>(grown);
      m_nSlotCapacity = capacity;
    }
    m_pSlots[m_nSlotCount] = ST_SLOT{nullptr, 0, UINT32_MAX};
    // The new slot becomes a one-entry free list, so the code below serves both cases.
    m_nFirstFree = m_nSlotCount++;
  }
  m_nScriptSlot = m_nFirstFree;
  ST_SLOT& entry = m_pSlots[m_nScriptSlot];
  m_nFirstFree = entry.nextFree;
  entry.object = this;
  m_nScriptGeneration = entry.generation;
}

}  // namespace nScript
