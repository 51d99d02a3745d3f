// Fuzzes the keyword scanner over bytes in memory: every call of yylex consumes input, so
// the scan must reach TK_END within size + 1 calls (more means a loop), and every token's
// text stays inside the text buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/KeywordScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  KeywordScanMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.dat");
  for (std::size_t calls = 0;; ++calls) {
    if (calls > size + 1) std::abort();  // the scanner stopped consuming its input
    const int token = yylex();
    if (token == TK_END) break;
    if (std::strlen(g_szKeywordText) >= sizeof g_szKeywordText) std::abort();
  }
  return 0;
}
