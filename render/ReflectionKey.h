#pragma once
// A running 64-bit hash (FNV-1a) of what a mirrored picture depends on: the water compares
// the key of this frame with that of the picture it holds and draws the reflection again
// only when they differ.
#include <cstddef>
#include <cstdint>

class CReflectionKey {
 public:
  void AddBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      m_uHash ^= bytes[i];
      m_uHash *= 0x100000001B3ull;
    }
  }
  // Plain values and structures (matrices, vectors, lights, numbers) by their bytes.
  template <typename T>
  void Add(const T& value) {
    AddBytes(&value, sizeof(value));
  }
  std::uint64_t Get() const { return m_uHash; }

 private:
  std::uint64_t m_uHash = 0xCBF29CE484222325ull;
};
