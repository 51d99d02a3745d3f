/*
 * Reads whole files through the game's file system, keeps their images by name in one shared map,
 * and moves a cursor over such an image. GetImage fills the map on the first request, and Open
 * borrows a pointer into it, so the image must stay in the map while a cursor is open on it.
 * ReadWhole goes around the map and hands the caller a copy of its own.
 */
#include "sound/SoundFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/BaseFile.h"
#include "core/FileSystem.h"
#include "core/GameException.h"
#include "core/Singleton.h"

namespace NSound {

namespace {

std::unordered_map<std::string, std::vector<std::uint8_t>>& Images() {
  static std::unordered_map<std::string, std::vector<std::uint8_t>> s_Images;
  return s_Images;
}

// The whole file through the game's files; false when it does not exist. Only the bytes
// that really arrive count.
bool ReadFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<NSFileSystem::CBaseFile> file(CSingleton<CFileSystem>::Instance()->OpenFile(name));
  if (!file) return false;
  bytes.resize(file->m_nSize);
  const unsigned got = file->Read(reinterpret_cast<char*>(bytes.data()), file->m_nSize);
  bytes.resize(got);
  return true;
}

}  // namespace

const std::vector<std::uint8_t>* SoundFiles::GetImage(const std::string& name) {
  auto& images = Images();
  const auto it = images.find(name);
  if (it != images.end()) return &it->second;
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(name, bytes)) return nullptr;
  // The map does not move its elements when it grows, so pointers handed out earlier hold until
  // ClearImages. A missing file is not remembered: the next request tries to open it again.
  return &images.emplace(name, std::move(bytes)).first->second;
}

std::size_t SoundFiles::GetImageCount() { return Images().size(); }

void SoundFiles::ClearImages() { Images().clear(); }

std::vector<std::uint8_t> SoundFiles::ReadWhole(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(name, bytes)) THROW_GAME_EXCEPTION("File not found :" + name);
  return bytes;
}

bool SoundFiles::Open(const std::string& name) {
  Close();
  m_pImage = GetImage(name);
  return m_pImage != nullptr;
}

void SoundFiles::Close() {
  m_pImage = nullptr;
  m_nOffset = 0;
}

std::size_t SoundFiles::Read(void* buffer, std::size_t count) {
  if (m_pImage == nullptr || buffer == nullptr) return 0;
  // Read and Seek both keep the offset within 0..size, so this unsigned subtraction cannot wrap.
  // In an image of 100 bytes at offset 90, a request for 20 copies 10.
  const std::size_t left = m_pImage->size() - m_nOffset;
  const std::size_t n = count < left ? count : left;
  if (n != 0) std::memcpy(buffer, m_pImage->data() + m_nOffset, n);
  m_nOffset += n;
  return n;
}

long SoundFiles::Seek(long offset, int origin) {
  if (m_pImage == nullptr) return -1;
  // Signed 64-bit arithmetic lets a target before the start show as a negative number: with 100
  // bytes, SEEK_END and -120 give -20, which becomes 0.
  const long long size = static_cast<long long>(m_pImage->size());
  long long target = 0;
  switch (origin) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<long long>(m_nOffset) + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return -1;
  }
  if (target < 0) target = 0;
  if (target > size) target = size;
  m_nOffset = static_cast<std::size_t>(target);
  return static_cast<long>(m_nOffset);
}

}  // namespace NSound
