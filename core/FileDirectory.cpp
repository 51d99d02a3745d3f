#include "core/FileDirectory.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "platform/LittleEndian.h"

namespace {

constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull;

std::uint64_t MixWord(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * MIX;
  return hash ^ (hash >> 29);
}

}  // namespace

std::uint64_t CFileDirectory::HashName(const char* name, std::size_t length) {
  // Eight bytes per step; names are 20 to 60 bytes in practice.
  std::uint64_t hash = MixWord(0x243F6A8885A308D3ull, length);
  for (; length >= 8; name += 8, length -= 8) {
    std::uint64_t word;
    std::memcpy(&word, name, 8);
    hash = MixWord(hash, word);
  }
  if (length != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, name, length);
    hash = MixWord(hash, word);
  }
  return hash ^ (hash >> 32);
}

std::size_t CFileDirectory::Probe(const char* name, std::size_t length, std::uint32_t hash, std::size_t start) const {
  const std::size_t mask = m_Slots.size() - 1;
  for (std::size_t at = start & mask;; at = (at + 1) & mask) {
    const ST_SLOT& slot = m_Slots[at];
    if (slot.m_nEntry == 0) return at;
    if (slot.m_nHash != hash) continue;
    const ST_ENTRY& entry = m_Entries[slot.m_nEntry - 1];
    if (entry.m_nLength == length && std::memcmp(entry.m_pName, name, length) == 0) return at;
  }
}

void CFileDirectory::Reserve(std::size_t entries) {
  const std::size_t wanted = std::bit_ceil(2 * (m_Entries.size() + entries) + 2);
  if (wanted <= m_Slots.size()) return;
  std::vector<ST_SLOT> old(wanted, ST_SLOT{0, 0});
  old.swap(m_Slots);
  // Every name is distinct, so each goes to the first free slot of its probe sequence.
  const std::size_t mask = m_Slots.size() - 1;
  for (const ST_SLOT& slot : old) {
    if (slot.m_nEntry == 0) continue;
    const ST_ENTRY& entry = m_Entries[slot.m_nEntry - 1];
    std::size_t at = HashName(entry.m_pName, entry.m_nLength) & mask;
    while (m_Slots[at].m_nEntry != 0) at = (at + 1) & mask;
    m_Slots[at] = slot;
  }
  m_Entries.reserve(m_Entries.size() + entries);
}

void CFileDirectory::AddArchive(NSFileSystem::ST_ARCHIVE_DIRECTORY&& directory, std::int32_t archive) {
  const std::uint32_t count = directory.m_nCount;
  if (count == 0) return;
  if (m_Entries.size() + count >= 0xFFFFFFFFu) throw std::length_error("too many archive entries");
  Reserve(count);
  const unsigned char* block = directory.m_pBlock.get();
  m_Blocks.emplace_back(std::move(directory.m_pBlock));
  auto nameOf = [block](std::uint32_t i) {
    return reinterpret_cast<const char*>(block + static_cast<std::size_t>(i) * NSFileSystem::ARCHIVE_ENTRY_SIZE);
  };

  // The names are hashed in one pass first, so that the insertion pass can fetch the slots
  // of the names a little ahead of it: slot reads in a table of this size mostly miss the
  // cache, and waiting for them one at a time is most of the cost of a large mount.
  struct ST_HASHED {
    std::uint64_t m_nHash;
    std::uint32_t m_nLength;
  };
  const std::unique_ptr<ST_HASHED[]> hashed = std::make_unique_for_overwrite<ST_HASHED[]>(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t length = strnlen(nameOf(i), NSFileSystem::ARCHIVE_NAME_FIELD);
    hashed[i] = {HashName(nameOf(i), length), static_cast<std::uint32_t>(length)};
  }

  constexpr std::uint32_t AHEAD = 8;
  const std::size_t mask = m_Slots.size() - 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i + AHEAD < count) __builtin_prefetch(&m_Slots[hashed[i + AHEAD].m_nHash & mask]);
    const char* name = nameOf(i);
    const unsigned char* field = reinterpret_cast<const unsigned char*>(name);
    const ST_FILE_RECORD record{ReadLE32(field + NSFileSystem::ARCHIVE_NAME_FIELD),
                                ReadLE32(field + NSFileSystem::ARCHIVE_NAME_FIELD + 4), archive};
    const std::uint32_t length = hashed[i].m_nLength;
    const auto shortHash = static_cast<std::uint32_t>(hashed[i].m_nHash >> 32);
    ST_SLOT& slot = m_Slots[Probe(name, length, shortHash, static_cast<std::size_t>(hashed[i].m_nHash))];
    if (slot.m_nEntry != 0) {
      if (archive != 0) m_Entries[slot.m_nEntry - 1].m_Record = record;
      continue;
    }
    m_Entries.push_back({name, length, shortHash, record});
    slot = {shortHash, static_cast<std::uint32_t>(m_Entries.size())};
  }
}

const ST_FILE_RECORD* CFileDirectory::Find(std::string_view name) const {
  if (m_Slots.empty()) return nullptr;
  const std::uint64_t hash = HashName(name.data(), name.size());
  const ST_SLOT& slot =
      m_Slots[Probe(name.data(), name.size(), static_cast<std::uint32_t>(hash >> 32), static_cast<std::size_t>(hash))];
  return slot.m_nEntry != 0 ? &m_Entries[slot.m_nEntry - 1].m_Record : nullptr;
}

const ST_FILE_RECORD& CFileDirectory::at(std::string_view name) const {
  const ST_FILE_RECORD* record = Find(name);
  if (record == nullptr) throw std::out_of_range("no archive entry '" + std::string(name) + "'");
  return *record;
}
