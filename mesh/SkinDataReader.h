#pragma once
// Sequential little-endian reads from a skinned mesh or track file held in memory
// (CByteReader): a short file or a count that cannot fit in it raises CGameException
// "<file> - <reason>".
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ByteReader.h"

namespace NSkinAnimation {

class CSkinDataReader : public CByteReader {
 public:
  using CByteReader::CByteReader;

  float Float() { return F32(); }
  std::size_t Left() const { return Remaining(); }
};

}  // namespace NSkinAnimation
