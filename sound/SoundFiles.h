#pragma once
// The bridge between the sounds and the game's files (archives first, then loose files).
//  - Whole-file images for the wave files of positional sounds: each name is read once and
//    then served from memory until the sound system shuts down (ClearImages).
//  - A cursor over such an image (Open/Read/Seek), with reads clamped to the image.
//  - Whole reads for the sample sounds, which keep their own copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NSound {

class SoundFiles {
 public:
  // The cached image of a file; read on first use; null when the file does not exist.
  static const std::vector<std::uint8_t>* GetImage(const std::string& name);
  static std::size_t GetImageCount();
  static void ClearImages();

  // The bytes of a file; raises "File not found :<name>" when it does not exist.
  static std::vector<std::uint8_t> ReadWhole(const std::string& name);

  // false (and nothing open) when the file does not exist.
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return m_pImage != nullptr; }
  // Copies up to count bytes from the position; returns how many (0 at the end).
  std::size_t Read(void* buffer, std::size_t count);
  // origin SEEK_SET: from the start; SEEK_CUR: from the position; SEEK_END: from the end
  // (offset <= 0 goes back from the end). The result is clamped to 0..size; -1 when no file
  // is open or the origin is unknown (the position is then unchanged).
  long Seek(long offset, int origin);
  long Tell() const { return static_cast<long>(m_nOffset); }

 private:
  const std::vector<std::uint8_t>* m_pImage = nullptr;
  std::size_t m_nOffset = 0;
};

}  // namespace NSound
