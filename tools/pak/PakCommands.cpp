#include "tools/pak/PakCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/ArchiveWriter.h"
#include "core/SafeFile.h"
#include "tools/pak/FolderWriter.h"

namespace nPak {

namespace {

namespace stdfs = std::filesystem;

int Fail(std::ostream& err, const std::string& what, const std::string& why) {
  err << "corvanex-pak: " << what << ": " << why << "\n";
  return 1;
}

// A name is safe to write under the target folder when every part of it is a plain name.
bool SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The name as it can be shown on one line: control characters as \xNN.
std::string Printable(std::string_view name) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const unsigned char c : name) {
    if (c >= 0x20 && c != 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown;
}

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

struct ST_OPEN_ARCHIVE {
  std::ifstream m_Stream;
  std::uint64_t m_nLength = 0;
  NSFileSystem::ST_ARCHIVE_DIRECTORY m_Directory;
};

// Why an archive's entries may not be extracted, or empty: an unsafe name, data that
// overlaps another entry's (which would let a small archive write the same bytes many
// times over), or more bytes in all than the limit.
std::string CheckExtractable(const NSFileSystem::ST_ARCHIVE_DIRECTORY& directory, std::uint64_t limit) {
  struct ST_RANGE {
    std::uint64_t m_nStart, m_nEnd;
    std::uint32_t m_nEntry;
  };
  std::vector<ST_RANGE> ranges;
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < directory.m_nCount; ++i) {
    const NSFileSystem::ST_ARCHIVE_ENTRY entry = directory.GetEntry(i);
    if (!SafeName(entry.m_sName)) {
      return "entry " + std::to_string(i) + " has an unsafe name '" + std::string(entry.m_sName) + "'";
    }
    total += entry.m_nSize;
    if (entry.m_nSize != 0) ranges.push_back({entry.m_nOffset, std::uint64_t{entry.m_nOffset} + entry.m_nSize, i});
  }
  std::sort(ranges.begin(), ranges.end(), [](const ST_RANGE& a, const ST_RANGE& b) {
    return a.m_nStart != b.m_nStart ? a.m_nStart < b.m_nStart : a.m_nEntry < b.m_nEntry;
  });
  // Sorted by start, a range overlaps an earlier one exactly when it starts before the
  // furthest end seen so far.
  const ST_RANGE* furthest = nullptr;
  for (const ST_RANGE& range : ranges) {
    if (furthest != nullptr && range.m_nStart < furthest->m_nEnd) {
      const auto [first, second] = std::minmax(furthest->m_nEntry, range.m_nEntry);
      return "entries " + std::to_string(first) + " and " + std::to_string(second) + " overlap";
    }
    if (furthest == nullptr || range.m_nEnd > furthest->m_nEnd) furthest = &range;
  }
  if (total > limit) {
    return "entries hold " + std::to_string(total) + " bytes, more than the limit of " + std::to_string(limit) +
           " (--max-bytes)";
  }
  return std::string();
}

enum E_COPY { COPY_OK, COPY_READ_FAILED, COPY_WRITE_FAILED };

// Copies one entry from the archive into the file the writer has open, unscrambling its
// first 16 bytes when the archive is scrambled.
E_COPY CopyEntry(ST_OPEN_ARCHIVE& archive, const NSFileSystem::ST_ARCHIVE_ENTRY& entry, bool scrambled,
               const NSFileSystem::ArchiveKey& key, CFolderWriter& writer, std::vector<char>& buffer) {
  archive.m_Stream.clear();
  archive.m_Stream.seekg(entry.m_nOffset);
  for (std::uint32_t done = 0; done < entry.m_nSize;) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(buffer.size(), entry.m_nSize - done));
    archive.m_Stream.read(buffer.data(), piece);
    if (static_cast<std::uint32_t>(archive.m_Stream.gcount()) != piece) return COPY_READ_FAILED;
    if (scrambled) NSFileSystem::XorArchiveFileBytes(buffer.data(), piece, done, key);
    if (!writer.Write(buffer.data(), piece)) return COPY_WRITE_FAILED;
    done += piece;
  }
  return COPY_OK;
}

// Opens and checks an archive; on failure reports and returns false.
bool OpenArchive(const std::string& path, const NSFileSystem::ArchiveKey& key, ST_OPEN_ARCHIVE& archive,
                 std::ostream& err) {
  std::error_code error;
  if (!stdfs::is_regular_file(path, error)) {
    Fail(err, path, "no such archive");
    return false;
  }
  archive.m_Stream.open(path, std::ios::binary);
  archive.m_nLength = stdfs::file_size(path, error);
  if (!archive.m_Stream || error) {
    Fail(err, path, "cannot open");
    return false;
  }
  const NSFileSystem::E_ARCHIVE_ERROR result =
      NSFileSystem::ReadArchiveDirectory(archive.m_Stream, archive.m_nLength, key, archive.m_Directory);
  if (result != NSFileSystem::AE_OK) {
    std::string why = NSFileSystem::DescribeArchiveError(result);
    if (result == NSFileSystem::AE_NAME_NOT_TERMINATED || result == NSFileSystem::AE_DATA_PAST_END) {
      why += " (entry " + std::to_string(archive.m_Directory.m_nBadEntry) + ")";
    }
    Fail(err, path, why);
    return false;
  }
  return true;
}

}  // namespace

int Pack(const std::string& dir, const std::string& out, std::int32_t version, const NSFileSystem::ArchiveKey& key,
         std::ostream& err) {
  std::error_code error;
  if (!stdfs::is_directory(dir, error)) return Fail(err, dir, "not a folder");
  // The output's folder is resolved, its own name is not: a link there is replaced.
  const stdfs::path given = stdfs::absolute(out, error);
  const stdfs::path output = stdfs::weakly_canonical(given.parent_path(), error) / given.filename();
  const stdfs::path temporary = output.string() + ".tmp";

  // Stored name -> file on disk; sorted by the stored name.
  std::map<std::string, stdfs::path> files;
  stdfs::recursive_directory_iterator it(dir, error);
  if (error) return Fail(err, dir, "cannot list: " + error.message());
  for (; it != stdfs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return Fail(err, dir, "cannot list: " + error.message());
    std::error_code ignored;
    // A link may lead out of the folder: only what the folder itself holds is packed.
    if (it->is_symlink(ignored)) return Fail(err, Printable(it->path().string()), "is a link; links are not packed");
    if (!it->is_regular_file(ignored)) continue;
    const stdfs::path canonical = stdfs::weakly_canonical(it->path(), ignored);
    if (canonical == output || canonical == temporary) continue;
    const std::string name = NSFileSystem::LowerArchiveName(it->path().lexically_relative(dir).generic_string());
    if (HasControlCharacter(name)) {
      return Fail(err, Printable(it->path().string()), "stored name '" + Printable(name) + "' holds a control character");
    }
    const auto [existing, added] = files.emplace(name, it->path());
    if (!added) {
      return Fail(err, it->path().string(), "stored name '" + name + "' also used by " + existing->second.string());
    }
  }
  if (error) return Fail(err, dir, "cannot list: " + error.message());

  NSFileSystem::CArchiveWriter writer(version, key);
  for (const auto& [name, path] : files) {
    const std::uintmax_t size = stdfs::file_size(path, error);
    if (error) return Fail(err, path.string(), "cannot read size");
    if (!writer.AddFile(name, path.string(), size)) return Fail(err, path.string(), writer.GetError());
  }

  // The archive replaces the output whole; its temporary is created afresh, so a link
  // under either name is replaced, not written through.
  std::ostringstream archive;
  if (!writer.Write(archive)) return Fail(err, out, writer.GetError());
  std::string why;
  if (!ReplaceFile(output.string(), archive.view(), &why)) return Fail(err, out, why);
  return 0;
}

int List(const std::string& archive, const NSFileSystem::ArchiveKey& key, std::ostream& out, std::ostream& err) {
  ST_OPEN_ARCHIVE opened;
  if (!OpenArchive(archive, key, opened, err)) return 1;
  for (std::uint32_t i = 0; i < opened.m_Directory.m_nCount; ++i) {
    const NSFileSystem::ST_ARCHIVE_ENTRY entry = opened.m_Directory.GetEntry(i);
    out << entry.m_nSize << '\t' << entry.m_sName << '\n';
  }
  out.flush();
  return 0;
}

int Extract(const std::string& archive, const std::string& dir, const NSFileSystem::ArchiveKey& key,
            std::optional<std::uint64_t> maxBytes, std::ostream& err) {
  ST_OPEN_ARCHIVE opened;
  if (!OpenArchive(archive, key, opened, err)) return 1;
  const NSFileSystem::ST_ARCHIVE_DIRECTORY& directory = opened.m_Directory;
  const std::string refused = CheckExtractable(directory, maxBytes.value_or(opened.m_nLength));
  if (!refused.empty()) return Fail(err, archive, refused);

  CFolderWriter writer(dir);
  if (!writer.IsOpen()) return Fail(err, dir, writer.GetError());
  const bool scrambled = directory.m_nVersion == NSFileSystem::ARCHIVE_VERSION_SCRAMBLED;
  std::vector<char> buffer(1 << 16);
  for (std::uint32_t i = 0; i < directory.m_nCount; ++i) {
    const NSFileSystem::ST_ARCHIVE_ENTRY entry = directory.GetEntry(i);
    if (!writer.Create(std::string(entry.m_sName))) return Fail(err, dir, writer.GetError());
    const E_COPY copied = CopyEntry(opened, entry, scrambled, key, writer, buffer);
    if (copied == COPY_READ_FAILED) return Fail(err, archive, "read error");
    if (copied == COPY_WRITE_FAILED || !writer.Close()) return Fail(err, dir, writer.GetError());
  }
  return 0;
}

}  // namespace nPak
