/*
 * Appends fixed-width values to one string in call order; signed and float values go through U32
 * as their bit patterns, and returning the object lets a whole record be written as one chain.
 */
#pragma once
// Little-endian file bytes written field by field, for the terrain readers' fixtures.
#include <bit>
#include <cstdint>
#include <string>

#include "platform/LittleEndian.h"

class CTerrainTestBytes {
 public:
  CTerrainTestBytes& U16(std::uint32_t value) {
    char le[2];
    WriteLE16(le, value);
    m_sBytes.append(le, 2);
    return *this;
  }
  CTerrainTestBytes& U32(std::uint32_t value) {
    char le[4];
    WriteLE32(le, value);
    m_sBytes.append(le, 4);
    return *this;
  }
  CTerrainTestBytes& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  CTerrainTestBytes& F32(float value) { return U32(std::bit_cast<std::uint32_t>(value)); }

  const std::string& Str() const { return m_sBytes; }
  // Hands out the buffer itself, so edits made here stay in front of later appends.
  std::string& Str() { return m_sBytes; }

 private:
  std::string m_sBytes;
};
