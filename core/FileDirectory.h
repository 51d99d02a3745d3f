#pragma once
// The directory of the mounted resource archives: entry name to where the file lies. It
// keeps each archive's directory block as read and indexes the names where they lie, in an
// open-addressed table of (hash, entry) slots, so mounting allocates a few large arrays
// instead of a node and a string per entry. Blocks are shared between copies and never
// change, so copying a directory copies only the index.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ArchiveFormat.h"

// Where one file of the archives lies.
struct ST_FILE_RECORD {
  std::uint32_t m_nOffset = 0;
  std::uint32_t m_nSize = 0;
  std::int32_t m_nArchive = 0;
};

class CFileDirectory {
  struct ST_ENTRY {
    const char* m_pName;  // in one of m_Blocks
    std::uint32_t m_nLength;
    std::uint32_t m_nHash;
    ST_FILE_RECORD m_Record;
  };

 public:
  // Walks the entries in the order their names were first added; each step yields a
  // (name, record) pair by value.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<std::string, ST_FILE_RECORD>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    const_iterator() = default;
    explicit const_iterator(const ST_ENTRY* entry) : m_pEntry(entry) {}
    value_type operator*() const { return {std::string(m_pEntry->m_pName, m_pEntry->m_nLength), m_pEntry->m_Record}; }
    const_iterator& operator++() {
      ++m_pEntry;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++m_pEntry;
      return old;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    const ST_ENTRY* m_pEntry = nullptr;
  };

  // Adds the entries of archive number archive in file order, taking its directory block.
  // Archive 0 keeps the first of two equal names; a later archive replaces what is there,
  // so within it the last of two equal names wins.
  void AddArchive(NSFileSystem::ST_ARCHIVE_DIRECTORY&& directory, std::int32_t archive);

  // The record of a name compared byte for byte with the stored names; null when absent.
  const ST_FILE_RECORD* Find(std::string_view name) const;
  // As Find, but an absent name throws std::out_of_range.
  const ST_FILE_RECORD& at(std::string_view name) const;

  std::size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  const_iterator begin() const { return const_iterator(m_Entries.data()); }
  const_iterator end() const { return const_iterator(m_Entries.data() + m_Entries.size()); }

  static std::uint64_t HashName(const char* name, std::size_t length);

 private:
  // m_nEntry is the entry's index + 1; 0 marks a free slot.
  struct ST_SLOT {
    std::uint32_t m_nHash;
    std::uint32_t m_nEntry;
  };

  // The slot holding name, or the free slot where it belongs.
  std::size_t Probe(const char* name, std::size_t length, std::uint32_t hash, std::size_t start) const;
  // Makes room for entries more names with the table at most half full.
  void Reserve(std::size_t entries);

  std::vector<std::shared_ptr<const unsigned char[]>> m_Blocks;
  std::vector<ST_ENTRY> m_Entries;
  std::vector<ST_SLOT> m_Slots;  // a power of two in size, or empty
};
