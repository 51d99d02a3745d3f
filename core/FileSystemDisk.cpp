#include "core/FileSystemDisk.h"

#include <algorithm>
#include <filesystem>

#include "core/ArchiveFormat.h"
#include "core/FileLayerUtils.h"
#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/GamePath.h"

namespace fs {

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string FileSystemDisk::DirNode::GetPath() const {
  return m_pParent != nullptr ? m_pParent->GetPath() + m_sName : m_sName;
}

bool FileSystemDisk::KeyEqual::operator()(const std::string& a, const std::string& b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (NSFileSystem::LowerNameByte(static_cast<unsigned char>(a[i])) !=
        NSFileSystem::LowerNameByte(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::uint32_t FileSystemDisk::HashKey(const std::string& key) {
  std::uint32_t hash = 0xDEADBEEFu;
  const std::size_t length = key.size();
  const std::size_t step = length / 16 + 1;
  for (std::size_t position = 0; position + step <= length; position += step) {
    hash += NSFileSystem::LowerNameByte(static_cast<unsigned char>(key[position]));
  }
  return hash;
}

FileSystemDisk::FileSystemDisk() {
  const nCfg::GamePath* gamePath = nCfg::GamePath::Instance();
  if (gamePath == nullptr) THROW_GAME_EXCEPTION("Каталог игры не задан (nCfg::GamePath)");
  m_Root.m_sName = gamePath->GetResourceDir();
  Scan(m_Root.m_sName, &m_Root);
  m_instance = this;
  CSingleton<CFileSystem>::Instance()->SetLooseFileIndex(this);
}

FileSystemDisk::~FileSystemDisk() {
  // Only this index's own link goes: a newer index may have taken its place.
  CFileSystem* fileSystem = CSingleton<CFileSystem>::m_instance;
  if (fileSystem != nullptr && fileSystem->GetLooseFileIndex() == this) fileSystem->SetLooseFileIndex(nullptr);
  if (m_instance == this) m_instance = nullptr;
}

void FileSystemDisk::Scan(const std::string& path, DirNode* node) {
  std::error_code error;
  std::filesystem::directory_iterator it(path, error);
  if (error) throw CGameException("Ошибка при чтении каталога с ресурсными файлами", nullptr, 0);

  struct ST_LISTED {
    std::string m_sName;
    bool m_bFolder;
  };
  std::vector<ST_LISTED> listed;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code ignored;
    // Linked folders are not followed, so a link back up the tree cannot loop.
    if (entry.is_symlink(ignored) && entry.is_directory(ignored)) continue;
    if (entry.is_directory(ignored)) {
      listed.push_back({entry.path().filename().string(), true});
    } else if (entry.is_regular_file(ignored)) {
      listed.push_back({entry.path().filename().string(), false});
    }
  }
  std::sort(listed.begin(), listed.end(), [](const ST_LISTED& a, const ST_LISTED& b) { return a.m_sName < b.m_sName; });

  std::vector<std::string> folders;
  for (const ST_LISTED& item : listed) {
    if (item.m_bFolder) {
      folders.push_back(item.m_sName + "/");
    } else if (m_Index.find(item.m_sName) == m_Index.end()) {
      m_Index.emplace(item.m_sName, ST_INDEX_RECORD{node, DiskFileSize(path + item.m_sName).value_or(0), item.m_sName});
    }
  }
  for (const std::string& folder : folders) {
    auto child = std::make_unique<DirNode>();
    child->m_sName = folder;
    child->m_pParent = node;
    DirNode* childNode = child.get();
    node->m_Children.push_back(std::move(child));
    Scan(path + folder, childNode);
  }
}

bool FileSystemDisk::FindFile(const std::string& name, std::string& path) const {
  const auto found = m_Index.find(name);
  if (found == m_Index.end()) return false;
  path = found->second.m_pDir->GetPath() + found->second.m_sName;
  return true;
}

void FileSystemDisk::Resolve(const std::string& name, std::string& path, unsigned& size) const {
  if (!name.empty() && name[0] == '/') {
    path = name;
  } else if (!FindFile(name, path)) {
    path.clear();
    size = 0;
    return;
  }
  size = DiskFileSize(path).value_or(0);
}

std::vector<std::string> FileSystemDisk::ListFiles(const std::string& suffix, const std::string& folderName) const {
  std::vector<std::string> names;
  for (const auto& [name, record] : m_Index) {
    if (EndsWith(name, suffix) && record.m_pDir->m_sName == folderName) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::unordered_map<std::string, std::vector<std::string>> FileSystemDisk::ListObjects(const std::string& suffix) const {
  std::unordered_map<std::string, std::vector<std::string>> groups;
  for (const auto& [name, record] : m_Index) {
    const DirNode* parent = record.m_pDir->m_pParent;
    if (EndsWith(name, suffix) && parent != nullptr && parent->m_sName == "Objects/") {
      groups[record.m_pDir->m_sName].push_back(name);
    }
  }
  for (auto& [folder, names] : groups) std::sort(names.begin(), names.end());
  return groups;
}

std::string FileSystemDisk::GetDirName(const std::string& name) const {
  const auto found = m_Index.find(name);
  return found == m_Index.end() ? std::string() : found->second.m_pDir->m_sName;
}

}  // namespace fs
