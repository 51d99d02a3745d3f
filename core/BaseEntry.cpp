/*
 * Moves a cursor through a block of bytes, testing each move against the block's ends before
 * anything changes. The operators go through Read and so take values in the machine's own byte
 * order.
 */
#include "core/BaseEntry.h"

#include <cstring>

#include "core/GameException.h"

namespace nStd {

void BaseEntry::Read(void* destination, unsigned count) {
  if (m_pData == nullptr) THROW_GAME_EXCEPTION("BaseEntry - не задан источник чтения");
  if (count > static_cast<unsigned>(m_pEnd - m_pCursor)) THROW_GAME_EXCEPTION("BaseEntry - попытка чтения за пределами Entry");
  // An empty read passes no pointers to memcpy, so destination may then be null.
  if (count != 0) std::memcpy(destination, m_pCursor, count);
  m_pCursor += count;
}

void BaseEntry::Skip(int count) {
  if (m_pData == nullptr) THROW_GAME_EXCEPTION("BaseEntry - не задан источник чтения");
  // Worked out as an offset, so a target before the start shows up as negative.
  const std::ptrdiff_t target = (m_pCursor - m_pData) + static_cast<std::ptrdiff_t>(count);
  if (target < 0 || target > m_pEnd - m_pData) THROW_GAME_EXCEPTION("BaseEntry - попытка чтения за пределами Entry");
  m_pCursor = m_pData + target;
}

BaseEntry& BaseEntry::operator>>(std::int32_t& value) {
  Read(&value, sizeof value);
  return *this;
}

BaseEntry& BaseEntry::operator>>(char& value) {
  Read(&value, sizeof value);
  return *this;
}

}  // namespace nStd
