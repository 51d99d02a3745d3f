#pragma once
// What the Lua-method fuzz targets share: the reader that turns the input into steps (bytes,
// floats from their bits, short texts; zeros past the input's end) and the slots of the
// global table O where a target keeps its live objects.
#include <cstdint>
#include <cstring>
#include <string>

#include "script/VM.h"

class CFuzzSteps {
 public:
  CFuzzSteps(const std::uint8_t* data, std::size_t size) : m_pData(data), m_nSize(size) {}
  bool More() const { return m_nAt < m_nSize; }
  std::uint8_t Byte() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0; }
  float Float() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string Text() {
    std::string text;
    for (int n = Byte() % 12; n > 0; --n) text += static_cast<char>(Byte());
    return text;
  }

  // Pushes the object of one of the slots of O (nil when the slot is empty).
  static void PushSlot(lua_State* L, std::uint8_t slot, int slots) {
    lua_getglobal(L, "O");
    lua_rawgeti(L, -1, 1 + slot % slots);
    lua_remove(L, -2);
  }

 private:
  const std::uint8_t* m_pData;
  std::size_t m_nSize;
  std::size_t m_nAt = 0;
};
