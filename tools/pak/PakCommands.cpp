#include "tools/pak/PakCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <vector>

#include "core/ArchiveWriter.h"

namespace nPak {

namespace {

namespace stdfs = std::filesystem;

int Fail(std::ostream& err, const std::string& what, const std::string& why) {
  err << "corvanex-pak: " << what << ": " << why << "\n";
  return 1;
}

// A name is safe to write under the target folder when every part of it is a plain name.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

struct ST_OPEN_ARCHIVE {
  std::ifstream m_Stream;
  NSFileSystem::ST_ARCHIVE_DIRECTORY m_Directory;
};

// Opens and checks an archive; on failure reports and returns false.
bool OpenArchive(const std::string& path, const NSFileSystem::ArchiveKey& key, ST_OPEN_ARCHIVE& archive,
                 std::ostream& err) {
  std::error_code error;
  if (!stdfs::is_regular_file(path, error)) {
    Fail(err, path, "no such archive");
    return false;
  }
  archive.m_Stream.open(path, std::ios::binary);
  const std::uintmax_t length = stdfs::file_size(path, error);
  if (!archive.m_Stream || error) {
    Fail(err, path, "cannot open");
    return false;
  }
  const NSFileSystem::E_ARCHIVE_ERROR result =
      NSFileSystem::ReadArchiveDirectory(archive.m_Stream, length, key, archive.m_Directory);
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
  const stdfs::path output = stdfs::weakly_canonical(out, error);
  const stdfs::path temporary = output.string() + ".tmp";

  // Stored name -> file on disk; sorted by the stored name.
  std::map<std::string, stdfs::path> files;
  stdfs::recursive_directory_iterator it(dir, error);
  if (error) return Fail(err, dir, "cannot list: " + error.message());
  for (; it != stdfs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return Fail(err, dir, "cannot list: " + error.message());
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    const stdfs::path canonical = stdfs::weakly_canonical(it->path(), ignored);
    if (canonical == output || canonical == temporary) continue;
    const std::string name = NSFileSystem::LowerArchiveName(it->path().lexically_relative(dir).generic_string());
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

  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream) return Fail(err, temporary.string(), "cannot create");
    if (!writer.Write(stream)) {
      stream.close();
      stdfs::remove(temporary, error);
      return Fail(err, out, writer.GetError());
    }
  }
  stdfs::rename(temporary, output, error);
  if (error) {
    stdfs::remove(temporary, error);
    return Fail(err, out, "cannot replace the archive");
  }
  return 0;
}

int List(const std::string& archive, const NSFileSystem::ArchiveKey& key, std::ostream& out, std::ostream& err) {
  ST_OPEN_ARCHIVE opened;
  if (!OpenArchive(archive, key, opened, err)) return 1;
  for (const NSFileSystem::ST_ARCHIVE_ENTRY& entry : opened.m_Directory.m_Entries) {
    out << entry.m_nSize << '\t' << entry.m_sName << '\n';
  }
  out.flush();
  return 0;
}

int Extract(const std::string& archive, const std::string& dir, const NSFileSystem::ArchiveKey& key, std::ostream& err) {
  ST_OPEN_ARCHIVE opened;
  if (!OpenArchive(archive, key, opened, err)) return 1;
  const auto& entries = opened.m_Directory.m_Entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!SafeName(entries[i].m_sName)) {
      return Fail(err, archive, "entry " + std::to_string(i) + " has an unsafe name '" + entries[i].m_sName + "'");
    }
  }
  const bool scrambled = opened.m_Directory.m_nVersion == NSFileSystem::ARCHIVE_VERSION_SCRAMBLED;
  std::vector<char> data;
  for (const NSFileSystem::ST_ARCHIVE_ENTRY& entry : entries) {
    const stdfs::path target = stdfs::path(dir) / entry.m_sName;
    std::error_code error;
    stdfs::create_directories(target.parent_path(), error);
    if (error) return Fail(err, target.parent_path().string(), "cannot create folder: " + error.message());
    data.resize(entry.m_nSize);
    opened.m_Stream.clear();
    opened.m_Stream.seekg(entry.m_nOffset);
    opened.m_Stream.read(data.data(), entry.m_nSize);
    if (static_cast<std::uint32_t>(opened.m_Stream.gcount()) != entry.m_nSize) return Fail(err, archive, "read error");
    if (scrambled) NSFileSystem::XorArchiveFileBytes(data.data(), data.size(), 0, key);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.close();
    if (!file) return Fail(err, target.string(), "cannot write");
  }
  return 0;
}

}  // namespace nPak
