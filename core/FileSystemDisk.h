#pragma once
// The index of the loose resource files on disk: every file under the resource folder
// ("Resource/" beside the executable), found by its bare file name without regard to the
// case of A-Z, the one case rule of file names (NSFileSystem::LowerNameByte): other bytes,
// UTF-8 or code page 1251 alike, must match exactly. The first file of a name found wins;
// folders are walked in name order, files before subfolders. Serves CFileSystem when no
// archives are mounted.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"

namespace fs {

class FileSystemDisk : public Singleton<FileSystemDisk> {
 public:
  // A folder: the root's name is the resource folder's full path, every other node's name
  // is one folder name followed by '/'.
  struct DirNode {
    std::string m_sName;
    std::vector<std::unique_ptr<DirNode>> m_Children;
    DirNode* m_pParent = nullptr;

    // The parent's path followed by the name.
    std::string GetPath() const;
  };

  struct ST_INDEX_RECORD {
    const DirNode* m_pDir = nullptr;
    std::uint32_t m_nSize = 0;  // the low 32 bits of the file's size
    std::string m_sName;        // the file's name as it is on disk
  };

  // The index's key hash: from 0xDEADBEEF, the bytes at 0, step, 2*step ... (step =
  // length / 16 + 1), each lower-cased by the file-name rule, added up.
  struct KeyHash {
    std::size_t operator()(const std::string& key) const { return HashKey(key); }
  };
  struct KeyEqual {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Index = std::unordered_map<std::string, ST_INDEX_RECORD, KeyHash, KeyEqual>;

  // Indexes the resource folder of nCfg::GamePath, becomes the instance and hands the
  // index to CFileSystem. A folder that cannot be listed raises CGameException.
  FileSystemDisk();
  // Takes the index back from CFileSystem and clears the instance.
  ~FileSystemDisk() override;

  // path = the folder path of an indexed name followed by the name as on disk.
  bool FindFile(const std::string& name, std::string& path) const;
  // A name starting with '/' gives path = name; an unindexed name gives an empty path and
  // size 0; an indexed one its full path. The size is measured from the file.
  void Resolve(const std::string& name, std::string& path, unsigned& size) const;
  // Indexed names longer than suffix that end with it, in folders named folderName
  // (a folder name with its trailing '/'); sorted.
  std::vector<std::string> ListFiles(const std::string& suffix, const std::string& folderName) const;
  // Indexed names ending with suffix whose folder lies directly in a folder named
  // "Objects/", grouped by their folder's name; each group sorted.
  std::unordered_map<std::string, std::vector<std::string>> ListObjects(const std::string& suffix) const;
  // The name of the folder of an indexed file; empty when not indexed.
  std::string GetDirName(const std::string& name) const;

  const Index& GetIndex() const { return m_Index; }
  const DirNode& GetRoot() const { return m_Root; }

  static std::uint32_t HashKey(const std::string& key);

 private:
  void Scan(const std::string& path, DirNode* node);

  DirNode m_Root;
  Index m_Index;
};

}  // namespace fs
