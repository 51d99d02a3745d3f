#pragma once
// A whole file held in memory with a read cursor. Reads and skips are checked against
// the bytes held: a refused read or skip raises CGameException and leaves the cursor.
#include <cstdint>

#include "core/Object.h"

namespace nStd {

class BaseEntry : public Object {
 public:
  BaseEntry() = default;
  ~BaseEntry() noexcept(false) override = default;

  // Copies count bytes at the cursor and moves past them.
  void Read(void* destination, unsigned count);
  // Moves the cursor by count bytes, forwards or back, within the data.
  void Skip(int count);

  BaseEntry& operator>>(std::int32_t& value);
  BaseEntry& operator>>(char& value);

  std::int32_t BytesLeft() const { return static_cast<std::int32_t>(m_pEnd - m_pCursor); }

  char* m_pData = nullptr;  // owned by the derived entry
  char* m_pCursor = nullptr;
  char* m_pEnd = nullptr;
  std::int32_t m_nSize = 0;
};

}  // namespace nStd
