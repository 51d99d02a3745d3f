#include "platform/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace {

// One iconv conversion, opened and closed around the call (conversions are rare: messages,
// log lines, typed characters). On a character the target lacks or a malformed input
// sequence, `skip` decides how many input bytes to step over and what to write instead.
template <class Skip>
std::string Convert(const char* to, const char* from, std::string_view text, Skip skip) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;  // the C library lacks the code page
  out.reserve(text.size() * 2);
  char* src = const_cast<char*>(text.data());
  std::size_t srcLeft = text.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ (unmappable or malformed) or EINVAL (cut-off sequence at the end).
    const std::size_t step = skip(reinterpret_cast<const unsigned char*>(src), srcLeft, out);
    src += step;
    srcLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

// Length of the UTF-8 sequence that starts at p: its lead byte's length when every
// continuation byte is there, otherwise the bytes up to the first that does not fit (at
// least one), so that a malformed sequence is stepped over and the rest is kept.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t left) {
  std::size_t length = 1;
  if ((p[0] & 0xE0) == 0xC0) length = 2;
  else if ((p[0] & 0xF0) == 0xE0) length = 3;
  else if ((p[0] & 0xF8) == 0xF0) length = 4;
  std::size_t i = 1;
  while (i < length && i < left && (p[i] & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

std::string Utf8FromCp1251(std::string_view cp1251) {
  return Convert("UTF-8", "CP1251", cp1251, [](const unsigned char*, std::size_t, std::string& out) {
    out += "\xEF\xBF\xBD";
    return std::size_t{1};
  });
}

std::string Cp1251FromUtf8(std::string_view utf8, char replacement) {
  return Convert("CP1251", "UTF-8", utf8, [replacement](const unsigned char* p, std::size_t left, std::string& out) {
    if (replacement != '\0') out += replacement;
    return Utf8SequenceLength(p, left);
  });
}
