/*
 * Packs bits into bytes and moves them to and from streams and game files. Test and Set address
 * bit k as byte k / 8, bit k % 8, after checking it against the bit count. Both Read forms derive
 * the buffer size from the stored bit count and leave the set empty on failure, which Load turns
 * into an exception.
 */
#include "terrain/BitSet.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/Singleton.h"

namespace {

constexpr std::uint64_t READ_SLICE = 1u << 20;

// Widened to 64 bits because adding 7 to a count near the 32-bit maximum would wrap to a tiny
// size. 9 bits give 16 / 8 = 2 bytes.
std::uint32_t ByteCountOf(std::uint32_t bits) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bits) + 7) / 8);
}

}  // namespace

void CBitSet::Resize(std::uint32_t bits) {
  m_nBitCount = bits;
  m_nByteCount = ByteCountOf(bits);
  m_Bits.assign(m_nByteCount, 0);
}

void CBitSet::Clear() {
  m_Bits.clear();
  m_Bits.shrink_to_fit();
  m_nBitCount = 0;
  m_nByteCount = 0;
}

bool CBitSet::Test(std::uint32_t k) const {
  // Bit 10 is in byte 1 under mask 4. The bound is tested first, so the byte is not read for a k
  // past the end.
  return k < m_nBitCount && (m_Bits[k / 8] & (1u << (k % 8))) != 0;
}

void CBitSet::Set(std::uint32_t k, bool value) {
  if (k >= m_nBitCount) return;
  const auto mask = static_cast<std::uint8_t>(1u << (k % 8));
  if (value)
    m_Bits[k / 8] |= mask;
  else
    m_Bits[k / 8] &= static_cast<std::uint8_t>(~mask);
}

bool CBitSet::ReadBounded(std::istream& in, std::vector<std::uint8_t>& out, std::uint64_t count) {
  out.clear();
  while (out.size() < count) {
    const std::size_t at = out.size();
    const std::size_t slice = static_cast<std::size_t>(std::min<std::uint64_t>(READ_SLICE, count - at));
    // Grows by at most READ_SLICE before each read, so a false count costs one slice beyond the
    // real data.
    out.resize(at + slice);
    if (!in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(slice))) return false;
  }
  return true;
}

bool CBitSet::ReadU32(std::istream& in, std::uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  // Built byte by byte, lowest first, so the result does not depend on the machine's byte order.
  // The top byte is cast before the shift because 128 << 24 does not fit a signed int.
  value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

void CBitSet::WriteU32(std::ostream& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
  out.write(bytes, 4);
}

bool CBitSet::Read(std::istream& in) {
  std::uint32_t storedBytes = 0, bits = 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadU32(in, storedBytes) || !ReadU32(in, bits) || !ReadBounded(in, bytes, ByteCountOf(bits))) {
    Clear();
    return false;
  }
  // The members change only after the whole row has arrived in the local buffer.
  m_nBitCount = bits;
  m_nByteCount = ByteCountOf(bits);
  m_Bits = std::move(bytes);
  return true;
}

bool CBitSet::Read(CGameFile& file) {
  std::uint32_t header[2] = {0, 0};
  if (file.Read(header, sizeof(header)) != static_cast<int>(sizeof(header))) {
    Clear();
    return false;
  }
  const std::uint32_t bytes = ByteCountOf(header[1]);
  // The file's size bounds the row before anything is allocated.
  if (bytes > file.GetSize()) {
    Clear();
    return false;
  }
  Resize(header[1]);
  // The size check above compares with the whole file, so this read still decides whether the row
  // is complete.
  if (bytes > 0 && file.Read(m_Bits.data(), static_cast<int>(bytes)) != static_cast<int>(bytes)) {
    Clear();
    return false;
  }
  return true;
}

bool CBitSet::Load(const std::string& name) {
  // Probed first: a missing file is an answer here, not an error to report.
  if (!CSingleton<CFileSystem>::Instance()->Exists(name))
    return false;
  CGameFile file;
  if (!file.Open(name, true)) return false;
  if (!Read(file)) THROW_GAME_EXCEPTION("Damaged bit set file '" + name + "'");
  return true;
}

bool CBitSet::Write(std::ostream& out) const {
  WriteU32(out, m_nByteCount);
  WriteU32(out, m_nBitCount);
  out.write(reinterpret_cast<const char*>(m_Bits.data()), static_cast<std::streamsize>(m_Bits.size()));
  return static_cast<bool>(out);
}

bool CBitSet::Save(const std::string& name) const {
  // Binary mode keeps the bytes from being altered by newline translation on Windows.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  return Write(out);
}
