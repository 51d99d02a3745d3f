#pragma once
// The forest file (name + ".fst"): a plain sequence of 68-byte records, no header. A record
// is the int32 index of the tree within the forest's tree set and the tree's world matrix,
// 16 floats row by row with the translation in row 4 (all little-endian).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

struct ST_FOREST_RECORD {
  std::int32_t m_nIndex = 0;
  D3DXMATRIX m_Matrix;
};

class CForestFile {
 public:
  static constexpr std::size_t RECORD_BYTES = 68;

  // Cuts the bytes of fileName into records; a size that is not a multiple of 68 or a
  // matrix value that is not finite is refused with a CGameException naming the file.
  static std::vector<ST_FOREST_RECORD> Parse(const std::string& fileName, const void* data, std::size_t size);
  // Appends the 68 bytes of one record.
  static void Append(std::string& bytes, const ST_FOREST_RECORD& record);
  // The bytes of a whole file of records.
  static std::string Write(const std::vector<ST_FOREST_RECORD>& records);

  // Reads the content file fileName whole, without a missing-file notice: first through the
  // file system (the archives or the loose files), then from the folder folder. False when
  // neither has it.
  static bool ReadContent(const std::string& fileName, const std::string& folder, std::string& bytes);

  // Finds name + ".fst" without a missing-file notice, as Load finds it: first through the
  // file system (the archives or the loose files), then in the folder folder (where the game
  // writes the files it generates). False when neither has it or when it fails Parse's
  // checks (a file cut short by a crash or a full disk is made again, as a missing one is).
  static bool IsWhole(const std::string& name, const std::string& folder);
  // Reads and parses name + ".fst" found as Exists finds it; false when it is found nowhere.
  static bool Load(const std::string& name, const std::string& folder, std::vector<ST_FOREST_RECORD>& records);
};
