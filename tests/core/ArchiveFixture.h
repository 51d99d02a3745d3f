#pragma once
// Resource archives built byte by byte for the tests, without the engine's writer, so that
// a mistake made the same way in the reader and the writer cannot hide. Corruptions are
// made by patching the built bytes (EntryField, PutU32).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"
#include "platform/LittleEndian.h"

class CArchiveFixture {
 public:
  explicit CArchiveFixture(std::int32_t version = 1, const NSFileSystem::ArchiveKey& key = NSFileSystem::GetArchiveKey())
      : m_nVersion(version), m_Key(key) {}

  CArchiveFixture& Add(const std::string& name, const std::string& data) {
    m_Entries.push_back({name, data});
    return *this;
  }

  // Header, directory in the order added, then the data in the same order.
  std::string Build() const {
    std::string bytes = "GRES";
    AppendU32(bytes, static_cast<std::uint32_t>(m_nVersion));
    AppendU32(bytes, static_cast<std::uint32_t>(m_Entries.size()));
    std::uint32_t offset = 12 + 136 * static_cast<std::uint32_t>(m_Entries.size());
    for (const Entry& e : m_Entries) {
      std::string name = e.name.substr(0, 128);
      name.resize(128, '\0');
      bytes += name;
      AppendU32(bytes, offset);
      AppendU32(bytes, static_cast<std::uint32_t>(e.data.size()));
      offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : m_Entries) bytes += e.data;
    if (m_nVersion == 200) Scramble(bytes);
    return bytes;
  }

  // File offset of field bytes into directory entry index (0: name, 128: offset, 132: size).
  static std::size_t EntryField(std::size_t index, std::size_t field) { return 12 + 136 * index + field; }

  static void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) { WriteLE32(bytes.data() + at, value); }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  struct Entry {
    std::string name;
    std::string data;
  };

  static void AppendU32(std::string& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 4);
    WriteLE32(&bytes[bytes.size() - 4], value);
  }

  // Count with key bytes 4..7, directory byte j with key[j % 16], first 16 bytes of each file.
  void Scramble(std::string& bytes) const {
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<char>(bytes[8 + i] ^ m_Key[4 + i]);
    const std::size_t directory = 136 * m_Entries.size();
    for (std::size_t j = 0; j < directory; ++j) bytes[12 + j] = static_cast<char>(bytes[12 + j] ^ m_Key[j % 16]);
    std::size_t at = 12 + directory;
    for (const Entry& e : m_Entries) {
      for (std::size_t i = 0; i < e.data.size() && i < 16; ++i) bytes[at + i] = static_cast<char>(bytes[at + i] ^ m_Key[i]);
      at += e.data.size();
    }
  }

  std::int32_t m_nVersion;
  NSFileSystem::ArchiveKey m_Key;
  std::vector<Entry> m_Entries;
};
