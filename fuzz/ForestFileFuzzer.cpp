// Fuzzes cutting a forest file (name + ".fst") into its 68-byte records: a size that is not
// a multiple of the record or a value that is not finite must end in CGameException; an
// accepted file gives exactly size / 68 records of finite matrices.
#include <cmath>
#include <cstdint>

#include "core/GameException.h"
#include "terrain/ForestFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ST_FOREST_RECORD> records;
  try {
    records = CForestFile::Parse("Fuzz.fst", data, size);
  } catch (const CGameException&) {
    return 0;
  }
  if (records.size() * CForestFile::RECORD_BYTES != size) __builtin_trap();
  std::string again;
  for (const ST_FOREST_RECORD& record : records) {
    const float* m = record.m_Matrix;
    for (int k = 0; k < 16; ++k)
      if (!std::isfinite(m[k])) __builtin_trap();
    CForestFile::Append(again, record);
  }
  if (again.size() != size) __builtin_trap();
  return 0;
}
