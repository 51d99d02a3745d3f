#pragma once
// A file of the second file layer read whole into memory, with the cursor of
// nStd::BaseEntry. The clearer decides how the data is freed; DeleteClearer frees it with
// delete[], as ArchiveEntry::Read allocated it.
#include <string>

#include "core/ArchiveEntry.h"
#include "core/BaseEntry.h"
#include "core/GameException.h"

namespace fs {

struct DeleteClearer {
  static void Clear(char* data) { delete[] data; }
};

template <class Clearer>
class BaseFileEntry : public nStd::BaseEntry {
 public:
  BaseFileEntry() = default;
  explicit BaseFileEntry(const std::string& name) { Open(name); }
  ~BaseFileEntry() noexcept(false) override { Release(); }

  // Reads the file whole (with a terminating 0 after its last byte). A file that is not
  // found, or is empty, raises CGameException "Не найден файл - " + name.
  void Open(const std::string& name) {
    const ArchiveEntry entry(name);
    if (entry.m_sName.empty()) throw CGameException("Не найден файл - " + name, nullptr, 0);
    char* data = entry.Read();
    Release();
    m_pData = data;
    m_pCursor = data;
    m_pEnd = data + entry.m_nSize;
    m_nSize = static_cast<std::int32_t>(entry.m_nSize);
  }

 private:
  void Release() {
    if (m_pData != nullptr) Clearer::Clear(m_pData);
    m_pData = m_pCursor = m_pEnd = nullptr;
    m_nSize = 0;
  }
};

}  // namespace fs
