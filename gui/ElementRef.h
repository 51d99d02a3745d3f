#pragma once
// A non-owning handle to a screen element that knows when the element is gone: it records the
// element's script slot and generation, so an element deleted meanwhile (by a script, by its
// scene, by the program) reads as null instead of being followed.
#include <cstdint>

#include "script/iScriptable.h"

namespace nGUI {

template <class T>
class CElementRef {
 public:
  CElementRef() = default;
  explicit CElementRef(T* element) { Set(element); }

  void Set(T* element) {
    m_pElement = element;
    m_nSlot = element != nullptr ? element->m_nScriptSlot : 0;
    m_nGeneration = element != nullptr ? element->m_nScriptGeneration : 0;
  }
  // The element while it still lives, else null.
  T* Get() const { return nScript::iScriptable::Exists(m_pElement, m_nSlot, m_nGeneration) ? m_pElement : nullptr; }
  void Reset() { Set(nullptr); }

 private:
  T* m_pElement = nullptr;
  std::uint32_t m_nSlot = 0;
  std::uint32_t m_nGeneration = 0;
};

}  // namespace nGUI
