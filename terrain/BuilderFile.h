#pragma once
// The little-endian bytes of one terrain data file while a builder makes it, and their
// writing: a file that cannot be created throws CGameException
// "Невозможно создать файл - '<name>'".
#include <cstdint>
#include <string>
#include <vector>

class CBuilderFile {
 public:
  void PutI32(std::int32_t value);
  void PutU32(std::uint32_t value);
  void PutU16(std::uint16_t value);
  void PutFloat(float value);
  void PutBytes(const void* data, std::size_t size);

  const std::vector<unsigned char>& GetBytes() const { return m_Bytes; }
  std::vector<unsigned char>& GetBytes() { return m_Bytes; }

  // Writes the bytes to the file name (binary, replacing it). A writer whose creation
  // failure the game's logs quote with a source and line passes them.
  void Save(const std::string& name) const;
  static void Save(const std::string& name, const std::vector<unsigned char>& bytes, const char* source = nullptr,
                   int line = 0);

 private:
  std::vector<unsigned char> m_Bytes;
};
