/*
 * Holds the text being scanned and gives the scanner look-ahead into it. Peek calls Refill when
 * the wanted byte is not held yet; Refill makes room, growing the memory if it must, and reads one
 * piece through the hook. The current buffer and the scanner's own one are static pointers shared
 * by all buffers, and the yy_ functions at the end create, select, empty and delete buffers on top
 * of them.
 */
#include "core/KeywordBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/KeywordScanner.h"

// A size of at least 1 matters because Grow doubles it, and zero would stay zero.
CKeywordBuffer::CKeywordBuffer(std::FILE* stream, int size)
    : m_pBase(nullptr), m_nSize(std::max(size, 1)), m_bOwnsMemory(true), m_bRefill(true), m_pStream(stream) {
  m_pBase = new (std::nothrow) char[static_cast<std::size_t>(m_nSize) + 2];
  if (m_pBase == nullptr) KeywordFatal("out of dynamic memory in yy_create_buffer()");
  PutMarkers();
}

CKeywordBuffer::CKeywordBuffer(char* base, int size, bool ownsMemory)
    : m_pBase(base), m_nSize(size), m_nLength(size), m_bOwnsMemory(ownsMemory), m_bRefill(false), m_pStream(nullptr) {}

CKeywordBuffer::~CKeywordBuffer() {
  // Clearing both pointers lets CurrentOrNew make a fresh buffer instead of returning a deleted
  // one.
  if (s_pCurrent == this) s_pCurrent = nullptr;
  if (s_pOwn == this) s_pOwn = nullptr;
  if (m_bOwnsMemory) delete[] m_pBase;
}

CKeywordBuffer* CKeywordBuffer::CurrentOrNew() { return s_pCurrent != nullptr ? s_pCurrent : UseOwn(); }

CKeywordBuffer* CKeywordBuffer::UseOwn() {
  if (s_pOwn == nullptr) s_pOwn = new CKeywordBuffer(nullptr, DEFAULT_SIZE);
  s_pCurrent = s_pOwn;
  return s_pCurrent;
}

int CKeywordBuffer::Peek(int offset) {
  // One refill may bring fewer bytes than needed, so this repeats. It also moves the scan position
  // to 0, so the sum is worked out anew each time.
  while (m_nPos + offset >= m_nLength) {
    if (!Refill()) return -1;
  }
  // Through unsigned char a byte 0xFF gives 255 and cannot be mistaken for the -1 of the end.
  return static_cast<unsigned char>(m_pBase[m_nPos + offset]);
}

void CKeywordBuffer::Flush() {
  m_nLength = 0;
  m_nPos = 0;
  PutMarkers();
}

bool CKeywordBuffer::Refill() {
  if (!m_bRefill) return false;
  // Reuses the room of scanned bytes first: with position 100 and length 300, 200 bytes move to
  // the front. The ranges may overlap, hence memmove.
  if (m_nPos > 0) {
    m_nLength -= m_nPos;
    std::memmove(m_pBase, m_pBase + m_nPos, static_cast<std::size_t>(m_nLength));
    m_nPos = 0;
  }
  // Still full after the move means that unscanned bytes take up all the room. Growing here keeps
  // the room below at 1 or more.
  if (m_nLength >= m_nSize) Grow();
  const int room = std::min(m_nSize - m_nLength, PIECE_SIZE);
  // The hook writes a zero after the bytes it delivers: the markers leave room for it.
  const int got = KeywordInput(m_pBase + m_nLength, room);
  if (got <= 0) {
    PutMarkers();
    return false;
  }
  m_nLength += got;
  PutMarkers();
  return true;
}

void CKeywordBuffer::Grow() {
  // Memory of the caller cannot be replaced, and sizes stay within int.
  if (!m_bOwnsMemory || m_nSize > (INT_MAX - 2) / 2) KeywordFatal("fatal error - scanner input buffer overflow");
  const int size = m_nSize * 2;
  char* base = new (std::nothrow) char[static_cast<std::size_t>(size) + 2];
  if (base == nullptr) KeywordFatal("fatal error - scanner input buffer overflow");
  std::memcpy(base, m_pBase, static_cast<std::size_t>(m_nLength));
  delete[] m_pBase;
  m_pBase = base;
  m_nSize = size;
  PutMarkers();
}

void CKeywordBuffer::PutMarkers() {
  m_pBase[m_nLength] = 0;
  m_pBase[m_nLength + 1] = 0;
}

YY_BUFFER_STATE yy_create_buffer(std::FILE* stream, int size) {
  CKeywordBuffer* buffer = new (std::nothrow) CKeywordBuffer(stream, size);
  if (buffer == nullptr) KeywordFatal("out of dynamic memory in yy_create_buffer()");
  return buffer;
}

YY_BUFFER_STATE yy_scan_buffer(char* base, int size) {
  // size counts the two markers, so 10 bytes hold 8 of input. A refused call leaves the current
  // buffer as it was.
  if (base == nullptr || size < 2 || base[size - 2] != 0 || base[size - 1] != 0) return nullptr;
  // The memory stays the caller's and has to outlive the buffer.
  CKeywordBuffer* buffer = new (std::nothrow) CKeywordBuffer(base, size - 2, false);
  if (buffer == nullptr) KeywordFatal("out of dynamic memory in yy_scan_buffer()");
  yy_switch_to_buffer(buffer);
  return buffer;
}

YY_BUFFER_STATE yy_scan_bytes(const char* bytes, int length) {
  if (bytes == nullptr || length < 0 || length > INT_MAX - 2) return nullptr;
  char* copy = new (std::nothrow) char[static_cast<std::size_t>(length) + 2];
  if (copy == nullptr) KeywordFatal("out of dynamic memory in yy_scan_bytes()");
  std::memcpy(copy, bytes, static_cast<std::size_t>(length));
  copy[length] = 0;
  copy[length + 1] = 0;
  // Passing true hands the copy to the buffer, whose destructor frees it; the caller's bytes are
  // no longer needed.
  CKeywordBuffer* buffer = new (std::nothrow) CKeywordBuffer(copy, length, true);
  if (buffer == nullptr) KeywordFatal("out of dynamic memory in yy_scan_bytes()");
  yy_switch_to_buffer(buffer);
  return buffer;
}

YY_BUFFER_STATE yy_scan_string(const char* text) {
  // The cap keeps the length within int and within what yy_scan_bytes accepts; longer text is cut
  // there.
  return text != nullptr ? yy_scan_bytes(text, static_cast<int>(std::min<std::size_t>(std::strlen(text), INT_MAX - 2))) : nullptr;
}

void yy_delete_buffer(YY_BUFFER_STATE buffer) { delete buffer; }

void yy_switch_to_buffer(YY_BUFFER_STATE buffer) { CKeywordBuffer::SetCurrent(buffer); }

void yy_flush_buffer(YY_BUFFER_STATE buffer) {
  if (buffer != nullptr) buffer->Flush();
}
