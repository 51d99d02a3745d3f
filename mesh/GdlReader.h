#pragma once
// A bounded little-endian reader over the bytes of one ".gdl" file. Every read checks that
// its bytes exist; counts are checked against the bytes left before anything is allocated
// for them. Any shortfall raises CGameException with the file's name and " - не gdl-файл".
// The file is read whole, so a block's device buffers can be refilled after a device
// reset by seeking back to the positions it remembered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

class CGdlReader {
 public:
  // Reads name + ".gdl" whole through the game's file system; when the open returns without
  // the file, raises CGameException with openError.
  CGdlReader(const std::string& name, const std::string& openError);
  // Reads bytes already in memory as the file of the model name.
  CGdlReader(std::vector<std::uint8_t> bytes, const std::string& name);

  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32();
  D3DXVECTOR3 Vec3();
  // A length-prefixed name of at most 255 bytes.
  std::string Name();
  // A uint32 count of records of at least minRecordBytes each that must fit in the bytes
  // left (after extraBytes that follow the count whatever it is).
  std::uint32_t Count(std::size_t minRecordBytes, std::size_t extraBytes = 0);
  // Copies count bytes into out (resized) and moves on.
  void Bytes(std::size_t count, std::vector<std::uint8_t>& out);
  // Copies count bytes into out and moves on.
  void Bytes(std::size_t count, void* out);
  void Skip(std::size_t count);
  // Moves to a position inside the file (its end included).
  void Seek(std::size_t position);
  // The count bytes at position, checked to lie inside the file.
  const std::uint8_t* At(std::size_t position, std::size_t count) const;

  std::size_t Tell() const { return m_nAt; }
  std::size_t Remaining() const { return m_Bytes.size() - m_nAt; }
  std::size_t Size() const { return m_Bytes.size(); }
  const std::string& GetName() const { return m_sName; }

  // Raises the malformed-file error of this file.
  [[noreturn]] void Fail() const;

 private:
  // Checks that count bytes are left.
  void Need(std::size_t count) const;

  std::vector<std::uint8_t> m_Bytes;
  std::size_t m_nAt = 0;
  std::string m_sName;  // the model name, without ".gdl"
};
