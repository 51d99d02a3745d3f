/*
 * Keeps a grid of bits as separate CBitSet rows and checks column and row before reaching into
 * one. Loading parses a memory copy of the file, and saving builds the whole image in memory
 * before the file is replaced.
 */
#include "terrain/BitSetArray.h"

#include <memory>
#include <sstream>

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/SafeFile.h"
#include "core/Singleton.h"

void CBitSetArray::Resize(std::uint32_t bitsPerRow, std::uint32_t rows) {
  m_Sets.assign(rows, CBitSet());
  for (CBitSet& row : m_Sets) row.Resize(bitsPerRow);
  m_nBitCount = bitsPerRow;
  m_nCount = rows;
}

void CBitSetArray::Clear() {
  m_Sets.clear();
  m_Sets.shrink_to_fit();
  m_nBitCount = 0;
  m_nCount = 0;
}

bool CBitSetArray::Test(std::uint32_t c, std::uint32_t r) const {
  return c < m_nBitCount && r < m_nCount && m_Sets[r].Test(c);
}

void CBitSetArray::Set(std::uint32_t c, std::uint32_t r, bool value) {
  if (c < m_nBitCount && r < m_nCount) m_Sets[r].Set(c, value);
}

bool CBitSetArray::Read(std::istream& in) {
  // Cleared first, so every early return leaves the array empty; the rows collect in a local
  // vector and are moved in only when complete.
  Clear();
  std::uint32_t bits = 0, rows = 0;
  if (!CBitSet::ReadU32(in, bits) || !CBitSet::ReadU32(in, rows)) return false;
  std::vector<CBitSet> sets;
  for (std::uint32_t r = 0; r < rows; ++r) {
    CBitSet row;
    // Each row carries its own bit count, which must match the header because Test checks columns
    // against the shared one.
    if (!row.Read(in) || row.GetBitCount() != bits) return false;
    sets.push_back(std::move(row));
  }
  m_Sets = std::move(sets);
  m_nBitCount = bits;
  m_nCount = rows;
  return true;
}

bool CBitSetArray::Load(const std::string& name) {
  // Probed first: a missing map is the signal to build it, not an error to report.
  if (!CSingleton<CFileSystem>::Instance()->Exists(name))
    return false;
  CGameFile file;
  if (!file.Open(name, false)) return false;
  // The stream gets its own copy of the data, so the file can be closed before parsing.
  std::istringstream in(std::string(file.GetData(), file.GetSize()));
  file.Close();
  if (!Read(in) || in.peek() != std::char_traits<char>::eof()) {
    Clear();
    THROW_GAME_EXCEPTION("Damaged bit map file '" + name + "'");
  }
  return true;
}

bool CBitSetArray::Write(std::ostream& out) const {
  CBitSet::WriteU32(out, m_nBitCount);
  CBitSet::WriteU32(out, m_nCount);
  // Row results can be ignored here: a failed stream stays failed, and the final test reports it.
  for (const CBitSet& row : m_Sets) row.Write(out);
  return static_cast<bool>(out);
}

bool CBitSetArray::Save(const std::string& name) const {
  std::ostringstream out(std::ios::binary);
  // ReplaceFile runs only if the image was built, so a failed Write leaves an existing file
  // untouched.
  return Write(out) && ReplaceFile(name, out.str(), nullptr);
}
