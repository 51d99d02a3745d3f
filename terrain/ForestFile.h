#pragma once
// A forest file (name + ".fst"): a plain sequence of 68-byte records, no header. A record is
// an int32 index (of the tree within the forest's tree set) and a world matrix of 16 floats
// row by row, the translation in row 4; all little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

namespace NForest {

struct ST_FOREST_RECORD {
  std::int32_t m_nIndex = 0;
  D3DXMATRIX m_mWorld;
};

class CForestFile {
 public:
  static constexpr std::size_t RECORD_BYTES = 68;

  // The records of the bytes; a size that is no multiple of 68 raises CGameException naming
  // the file.
  static std::vector<ST_FOREST_RECORD> Parse(const char* data, std::size_t size, const std::string& fileName);
  // The bytes of the records (what the generator writes).
  static std::string Write(const std::vector<ST_FOREST_RECORD>& records);
  // Reads name + ".fst" from the resource archives, else from the game's folder; a file
  // found in neither raises "Error opening file '<name>'.".
  static std::vector<ST_FOREST_RECORD> Load(const std::string& name);
};

}  // namespace NForest
