#pragma once
// The header of a DDS file and the layout of the mip levels after it, checked against the
// file's size before a byte of level data is read. Little-endian; 4 bytes "DDS ", then a
// 124-byte header, then every level, largest first, each level's bytes contiguous.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/D3D9.h"

class CDdsHeader {
 public:
  static constexpr std::size_t FILE_HEADER_BYTES = 128;  // magic + header
  static constexpr std::uint32_t HEADER_SIZE = 124;
  static constexpr std::uint32_t MAX_DIMENSION = 16384;

  // Reads the first FILE_HEADER_BYTES of a file of fileSize bytes. Throws CGameException
  // naming the file for a short file, a wrong magic or header size, a width or height
  // outside 1..MAX_DIMENSION, and (with the engine's own message) an unknown format. A
  // mip count of 0 counts as 1; a count beyond what the size allows is cut to a full chain.
  void Parse(const unsigned char* bytes, std::size_t available, std::uint64_t fileSize, const std::string& name);

  // Bytes of a level of w x h in the file: 4 x 4 blocks of 8 (DXT1) or 16 bytes, each side
  // rounded up; otherwise w * h * the file's bytes per pixel.
  std::uint64_t FileLevelBytes(unsigned w, unsigned h) const;
  // Bytes of one row in the file: a row of blocks for compressed formats.
  std::uint64_t FileRowBytes(unsigned w) const;
  // Rows of a level: rows of blocks for compressed formats.
  unsigned RowCount(unsigned h) const;

  // Which levels a texture gets. Unless keepFullSize, a quality q > 0 drops the q largest
  // levels when the file has more than q; the dropped bytes are skipped.
  struct ST_PLAN {
    unsigned m_nSkippedLevels = 0;
    unsigned m_nLevels = 1;
    unsigned m_nWidth = 1;   // of the first kept level
    unsigned m_nHeight = 1;
    std::uint64_t m_nSkipBytes = 0;
    std::uint64_t m_nKeptBytes = 0;
  };
  ST_PLAN Plan(unsigned quality, bool keepFullSize) const;
  // Throws CGameException naming the file when the file is too short for the plan.
  void CheckFits(const ST_PLAN& plan, const std::string& name) const;

  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  unsigned m_nMipCount = 1;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  bool m_bCompressed = false;
  float m_fBytesPerPixel = 0.0f;     // of the texture's format
  unsigned m_nFileBytesPerPixel = 0; // in the file (3 for 24-bit data, widened to 4)
  // 4-4-4-4 data without alpha (green mask 0x00F0): alpha nibbles set to 0xF. Other 16-bit
  // data without alpha and without a 5-5-5 or 5-6-5 green mask is V8U8 bump data.
  bool m_bForceOpaque4444 = false;
  std::uint64_t m_nFileSize = 0;

  // Throws the CGameException "Bad DDS file '<name>': <why>": the one wording of every fault
  // found in a DDS file, by the header checks and by the level reader alike.
  [[noreturn]] static void ThrowBadFile(const std::string& name, const std::string& why);

  // The FILE_HEADER_BYTES that begin a file of width x height texels with `levels` mip
  // levels (1: none) in A8R8G8B8 or DXT1 .. DXT5, as Parse reads them back; the levels follow
  // in the layout FileLevelBytes gives. The content tools write their textures with it.
  // Throws std::invalid_argument for another format, a side outside 1..MAX_DIMENSION or a
  // level count outside 1 .. the full chain.
  static std::string FileHeader(unsigned width, unsigned height, unsigned levels, D3DFORMAT format);

  // Halves a level size, at least 1.
  static unsigned Half(unsigned v) { return v > 1 ? v >> 1 : 1; }
};
