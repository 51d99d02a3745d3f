#pragma once
// A bounded little-endian reader over the bytes of one ".gdl" file (CByteReader), whose
// every shortfall raises CGameException with the model's name and " - не gdl-файл". The
// file is read whole, so a block's device buffers can be refilled after a device reset by
// seeking back to the positions it remembered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteReader.h"

class CGdlReader : public CByteReader {
 public:
  // Reads name + ".gdl" whole through the game's file system; when the open returns without
  // the file, raises CGameException with openError.
  CGdlReader(const std::string& name, const std::string& openError);
  // Reads bytes already in memory as the file of the model name.
  CGdlReader(std::vector<std::uint8_t> bytes, const std::string& name);

  // A length-prefixed name of at most 255 bytes.
  std::string Name() { return String(255); }
  using CByteReader::Bytes;
  // Copies count bytes into out (resized) and moves on.
  void Bytes(std::size_t count, std::vector<std::uint8_t>& out);

  const std::string& GetName() const { return m_sFileName; }

  // Raises the malformed-file error of this file.
  [[noreturn]] void Fail() const;
  [[noreturn]] void Fail(const std::string& reason) const override;

 private:
  std::vector<std::uint8_t> m_Bytes;
};
