/*
 * Keeps a table of mesh edges, each filed under its smaller vertex index together with the larger
 * index and the edge's midpoint vertex. Build makes the base table from faces, or Load reads it
 * from a file. FindMidpoint then looks edges up and appends unknown ones behind the base entries,
 * and m_BaseCounts remembers where those end so that Reset can cut back to them.
 */
#include "terrain/NeighboursMap.h"

#include <algorithm>

#include "core/ByteReader.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/SafeFile.h"
#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kEntryBytes = 4;
// Vertex indices are 16-bit, so no file lists more vertices than these.
constexpr std::uint32_t kMaxLists = 0x10000;
constexpr std::size_t kReserve = 20;

}  // namespace

void CNeighboursMap::Load(const std::string& name) {
  const std::string fileName = name + "_TesselationNeighboursMap.dat";
  CGameFile file;
  if (!file.Open(fileName, false) || !file.IsOpen())
    throw CGameException("Невозможно открыть файл - '" + name + "'", "NeighboursMap", 108);
  CByteReader in(fileName, reinterpret_cast<const std::uint8_t*>(file.GetData()), file.GetSize());
  // Every list needs at least its count, every entry its four bytes: counts are checked
  // against the bytes left before anything is allocated for them.
  const std::uint32_t n = in.Count(4);
  if (n > kMaxLists) in.Fail("more vertex lists than 16-bit vertex indices reach");
  std::vector<std::vector<ST_EDGE_ENTRY>> lists(n);
  std::vector<std::uint32_t> counts(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The second argument is the space the counts of the later lists still need: with n = 3, list
    // 0 must leave 8 bytes.
    const std::uint32_t count = in.Count(kEntryBytes, std::size_t{n - 1 - i} * 4);
    lists[i].resize(count);
    for (ST_EDGE_ENTRY& entry : lists[i]) {
      entry.m_nOther = in.U16();
      entry.m_nMidpoint = in.U16();
    }
    counts[i] = count;
  }
  if (in.Remaining() != 0) in.Fail("bytes follow the last vertex list");
  // The members change only after the whole file has been read, so a failure on the way leaves the
  // old table in place.
  m_Lists = std::move(lists);
  m_BaseCounts = std::move(counts);
}

// Expects lo to be the smaller index, since edges are filed only that way round. The pointer holds
// until the list grows.
ST_EDGE_ENTRY* CNeighboursMap::Find(std::uint16_t lo, std::uint16_t hi) {
  if (lo >= m_Lists.size()) return nullptr;
  for (ST_EDGE_ENTRY& entry : m_Lists[lo]) {
    if (entry.m_nOther == hi) return &entry;
  }
  return nullptr;
}

// The order of a and b does not matter. The caller writes the new midpoint through the reference
// and must do so before another edge is added, which may move the entries.
std::uint16_t& CNeighboursMap::FindMidpoint(std::uint16_t a, std::uint16_t b) {
  const std::uint16_t lo = std::min(a, b);
  const std::uint16_t hi = std::max(a, b);
  if (ST_EDGE_ENTRY* entry = Find(lo, hi)) return entry->m_nMidpoint;
  // An edge the table does not hold is added without a midpoint, so the caller makes one
  // and the other face of the edge finds it.
  AddEdge(a, b);
  return m_Lists[lo].back().m_nMidpoint;
}

// Does not look for duplicates; both callers search with Find first.
void CNeighboursMap::AddEdge(std::uint16_t a, std::uint16_t b) {
  const std::uint16_t lo = std::min(a, b);
  if (lo >= m_Lists.size()) {
    m_Lists.resize(std::size_t{lo} + 1);
    m_Lists[lo].reserve(kReserve);
  }
  m_Lists[lo].push_back(ST_EDGE_ENTRY{std::max(a, b), NO_MIDPOINT});
}

void CNeighboursMap::Reset() {
  for (std::size_t i = 0; i < m_Lists.size(); ++i) {
    // Lists past the base counts came from AddEdge later on, so nothing in them belongs to the
    // base table.
    if (i >= m_BaseCounts.size()) {
      m_Lists[i].clear();
      continue;
    }
    // New edges are only ever appended, so cutting to the base count drops exactly those.
    m_Lists[i].resize(m_BaseCounts[i]);
    for (ST_EDGE_ENTRY& entry : m_Lists[i]) entry.m_nMidpoint = NO_MIDPOINT;
  }
}

void CNeighboursMap::Clear() {
  m_Lists.clear();
  m_Lists.shrink_to_fit();
  m_BaseCounts.clear();
  m_BaseCounts.shrink_to_fit();
}

// Files each edge once, however many faces share it. Faces (0, 1, 2) and (2, 1, 3) give list 0 the
// entries 1 and 2, list 1 the entries 2 and 3, list 2 the entry 3, and an empty list 3.
void CNeighboursMap::Build(const std::vector<ST_INDEX>& faces) {
  if (faces.empty()) throw CGameException("Number of indices is zero", "NeighboursMap", 72);
  std::uint16_t largest = 0;
  for (const ST_INDEX& face : faces)
    for (std::uint16_t index : face.m_nIndex) largest = std::max(largest, index);
  const std::size_t n = std::size_t{largest} + 1;
  m_Lists.assign(n, {});
  for (auto& list : m_Lists) list.reserve(kReserve);
  m_BaseCounts.assign(n, 0);
  const auto add = [this](std::uint16_t a, std::uint16_t b) {
    const std::uint16_t lo = std::min(a, b);
    if (Find(lo, std::max(a, b)) != nullptr) return;
    AddEdge(a, b);
    ++m_BaseCounts[lo];
  };
  for (const ST_INDEX& face : faces) {
    const std::uint16_t* v = face.m_nIndex;
    add(v[0], v[1]);
    add(v[0], v[2]);
    add(v[1], v[2]);
  }
}

void CNeighboursMap::Save(const std::string& fileName) {
  // Discards the added edges and all midpoints of the live table too, so that the file holds just
  // the base edges.
  Reset();
  std::string bytes;
  const auto put32 = [&bytes](std::uint32_t value) {
    char le[4];
    WriteLE32(le, value);
    bytes.append(le, 4);
  };
  put32(static_cast<std::uint32_t>(m_Lists.size()));
  for (const auto& list : m_Lists) {
    put32(static_cast<std::uint32_t>(list.size()));
    for (const ST_EDGE_ENTRY& entry : list) {
      char le[4];
      WriteLE16(le, entry.m_nOther);
      WriteLE16(le + 2, entry.m_nMidpoint);
      bytes.append(le, 4);
    }
  }
  if (!ReplaceFile(fileName, bytes, nullptr))
    throw CGameException("Невозможно создать файл - '" + fileName + "'", "NeighboursMap", 147);
}
