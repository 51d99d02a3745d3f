#pragma once
// One input buffer of the keyword scanner: the bytes to scan, followed by two end markers
// (zero bytes). A buffer the scanner makes for itself is refilled through the input hook
// KeywordInput in pieces of at most 8192 bytes and doubles its size when the bytes still
// to be scanned fill it. A buffer over the caller's memory, or over a copy of given bytes,
// holds all of its input from the start and ends where those bytes end, unless yyrestart
// turns it into a refilled one (caller's memory cannot grow: a token that outgrows it ends
// the process).
//
// The buffer operations of the scanner (yy_create_buffer and the others) are declared in
// KeywordScanner.h; the scanner reads through the current buffer.
#include <cstdio>

class CKeywordBuffer {
 public:
  // An empty buffer with room for size bytes, owned and refilled by the scanner.
  CKeywordBuffer(std::FILE* stream, int size);
  // A buffer over the first size bytes at base, which are followed by the two markers. With
  // ownsMemory the buffer frees base (delete[]) when it is deleted.
  CKeywordBuffer(char* base, int size, bool ownsMemory);
  ~CKeywordBuffer();
  CKeywordBuffer(const CKeywordBuffer&) = delete;
  CKeywordBuffer& operator=(const CKeywordBuffer&) = delete;

  // The byte at offset from the scan position as 0..255, or -1 when the input ends before
  // it. A refilled buffer asks the hook for more bytes when it has run out; the bytes from
  // the scan position on are kept, those before it may be dropped.
  int Peek(int offset);
  // Moves the scan position on by count bytes that Peek has shown.
  void Advance(int count) { m_nPos += count; }
  // Empties the buffer: nothing is left to scan until it is refilled.
  void Flush();

  // The buffer the scanner reads from; null when there is none.
  static CKeywordBuffer* Current() { return s_pCurrent; }
  // The current buffer; when there is none, the scanner's own refilled buffer (made with
  // 16384 bytes on first use) becomes current.
  static CKeywordBuffer* CurrentOrNew();
  // Makes the scanner's own refilled buffer current, also when another buffer is.
  static CKeywordBuffer* UseOwn();
  static void SetCurrent(CKeywordBuffer* buffer) { s_pCurrent = buffer; }

  static constexpr int DEFAULT_SIZE = 16384;
  static constexpr int PIECE_SIZE = 8192;

  char* m_pBase;            // m_nSize + 2 bytes
  int m_nSize;              // room for input bytes, not counting the markers
  int m_nLength = 0;        // input bytes held
  int m_nPos = 0;           // the scan position, kept here while another buffer is current
  bool m_bOwnsMemory;
  bool m_bRefill;           // refilled through the hook (set by yyrestart)
  std::FILE* m_pStream;     // the stream named at creation or by yyrestart; never read

 private:
  // Moves the unscanned bytes to the front and reads one piece through the hook; false at
  // the end of the input.
  bool Refill();
  // Doubles the room for input bytes.
  void Grow();
  void PutMarkers();

  static inline CKeywordBuffer* s_pCurrent = nullptr;
  // The buffer the scanner made for itself; kept when another buffer becomes current.
  static inline CKeywordBuffer* s_pOwn = nullptr;
};
