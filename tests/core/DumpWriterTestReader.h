#pragma once
// A strict reader of the dumps the crash dump writer makes, for the tests: every offset
// and size is checked against the file before it is used.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/MiniDumpFormat.h"
#include "tests/support/TempDir.h"

struct DumpSpan {
  std::uint32_t size = 0, at = 0;
};

struct DumpThread {
  std::uint32_t id = 0;
  std::uint64_t stackStart = 0;
  DumpSpan stack, context;
};

struct DumpModule {
  std::uint64_t base = 0;
  std::uint32_t size = 0;
  std::string name;
  std::vector<std::uint8_t> codeView;
};

class DumpFile {
 public:
  explicit DumpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!in || error) return;
    m_Bytes.resize(size);
    in.read(m_Bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size) return;
    Parse();
  }

  bool Valid() const { return m_bValid; }
  std::size_t Size() const { return m_Bytes.size(); }
  std::uint32_t StreamCount() const { return static_cast<std::uint32_t>(m_Streams.size()); }
  std::optional<DumpSpan> Stream(std::uint32_t type) const {
    auto it = m_Streams.find(type);
    if (it == m_Streams.end()) return std::nullopt;
    return it->second;
  }

  template <class T>
  T Get(std::uint64_t at) const {
    T v{};
    if (at + sizeof v <= m_Bytes.size()) std::memcpy(&v, m_Bytes.data() + at, sizeof v);
    return v;
  }
  std::string Text(DumpSpan span) const { return In(span) ? m_Bytes.substr(span.at, span.size) : std::string(); }
  bool In(DumpSpan span) const { return std::uint64_t{span.at} + span.size <= m_Bytes.size(); }
  bool In(std::uint64_t at, std::uint64_t size) const { return at <= m_Bytes.size() && size <= m_Bytes.size() - at; }

  // A string record: byte length, then UTF-16; only ASCII is kept.
  std::string String(std::uint32_t at) const {
    const auto bytes = Get<std::uint32_t>(at);
    if (!In(at + 4ull, bytes) || bytes % 2 != 0) return "<bad string>";
    std::string text;
    for (std::uint32_t i = 0; i < bytes; i += 2) text += static_cast<char>(Get<std::uint16_t>(at + 4 + i));
    return text;
  }

  std::vector<DumpThread> Threads() const {
    std::vector<DumpThread> threads;
    auto span = Stream(NMiniDump::kThreadListStream);
    if (!span || span->size < 4) return threads;
    const auto count = Get<std::uint32_t>(span->at);
    if (span->size != 4 + count * NMiniDump::kThreadSize) return threads;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t at = span->at + 4 + i * NMiniDump::kThreadSize;
      threads.push_back(DumpThread{Get<std::uint32_t>(at), Get<std::uint64_t>(at + 24),
                                   DumpSpan{Get<std::uint32_t>(at + 32), Get<std::uint32_t>(at + 36)},
                                   DumpSpan{Get<std::uint32_t>(at + 40), Get<std::uint32_t>(at + 44)}});
    }
    return threads;
  }

  std::vector<DumpModule> Modules() const {
    std::vector<DumpModule> modules;
    auto span = Stream(NMiniDump::kModuleListStream);
    if (!span || span->size < 4) return modules;
    const auto count = Get<std::uint32_t>(span->at);
    if (span->size != 4 + count * NMiniDump::kModuleSize) return modules;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t at = span->at + 4 + i * NMiniDump::kModuleSize;
      DumpModule m{Get<std::uint64_t>(at), Get<std::uint32_t>(at + 8), String(Get<std::uint32_t>(at + 20)), {}};
      const DumpSpan cv{Get<std::uint32_t>(at + 76), Get<std::uint32_t>(at + 80)};
      if (In(cv)) m.codeView.assign(m_Bytes.begin() + cv.at, m_Bytes.begin() + cv.at + cv.size);
      modules.push_back(m);
    }
    return modules;
  }

  const std::string& Bytes() const { return m_Bytes; }

 private:
  void Parse() {
    if (m_Bytes.size() < NMiniDump::kHeaderSize) return;
    if (Get<std::uint32_t>(0) != NMiniDump::kSignature || (Get<std::uint32_t>(4) & 0xFFFF) != NMiniDump::kVersion)
      return;
    const auto count = Get<std::uint32_t>(8);
    const auto directory = Get<std::uint32_t>(12);
    if (!In(directory, std::uint64_t{count} * NMiniDump::kDirectoryEntrySize)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t at = directory + i * NMiniDump::kDirectoryEntrySize;
      const DumpSpan span{Get<std::uint32_t>(at + 4), Get<std::uint32_t>(at + 8)};
      if (!In(span) || !m_Streams.emplace(Get<std::uint32_t>(at), span).second) return;  // out of bounds, twice
    }
    m_bValid = true;
  }

  std::string m_Bytes;
  std::map<std::uint32_t, DumpSpan> m_Streams;
  bool m_bValid = false;
};
