/*
 * Translates between the fixed 128-byte start of a DDS file and the fields a texture loader needs,
 * in both directions. Parse has to run first: it fills the size, level count and format on which
 * the byte counts rest. Plan uses those counts to choose the levels to keep and add up what is
 * skipped and read, and CheckFits compares that sum with the file size stored by Parse. FileHeader
 * needs no parsed object and shares only the constants and the chain length.
 */
#include "render/DdsHeader.h"

#include <algorithm>
#include <stdexcept>

#include "core/GameException.h"
#include "platform/LittleEndian.h"

namespace {

// The longer side decides: 256 x 64 is halved eight times to reach 1, which makes 9 levels.
unsigned FullChain(unsigned w, unsigned h) {
  unsigned levels = 1;
  for (unsigned s = std::max(w, h); s > 1; s >>= 1) ++levels;
  return levels;
}

}  // namespace

std::string CDdsHeader::FileHeader(unsigned width, unsigned height, unsigned levels, D3DFORMAT format) {
  const bool compressed = format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
                          format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
  // Wrong arguments raise std::invalid_argument, while bad file contents raise CGameException in
  // Parse.
  if (!compressed && format != D3DFMT_A8R8G8B8) throw std::invalid_argument("a DDS header is written for A8R8G8B8 or DXT1..5");
  if (width == 0 || height == 0 || width > MAX_DIMENSION || height > MAX_DIMENSION)
    throw std::invalid_argument("a DDS texture's sides are 1.." + std::to_string(MAX_DIMENSION));
  if (levels == 0 || levels > FullChain(width, height))
    throw std::invalid_argument("a DDS texture has 1 .. its full chain of levels");
  constexpr std::uint32_t CAPS = 0x1, HEIGHT = 0x2, WIDTH = 0x4, PITCH = 0x8, PIXELFORMAT = 0x1000,
                          MIPMAPCOUNT = 0x20000, LINEARSIZE = 0x80000;
  constexpr std::uint32_t ALPHAPIXELS = 0x1, FOURCC = 0x4, RGB = 0x40;
  constexpr std::uint32_t CAPS_COMPLEX = 0x8, CAPS_TEXTURE = 0x1000, CAPS_MIPMAP = 0x400000;
  const bool chain = levels > 1;
  // Zero filled, so every header field not written below stays 0.
  std::string out(FILE_HEADER_BYTES, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  WriteLE32(bytes, MAKEFOURCC('D', 'D', 'S', ' '));
  // Offsets count from the start of the file, so they are 4 higher than those inside the header
  // structure.
  WriteLE32(bytes + 4, HEADER_SIZE);
  WriteLE32(bytes + 8, CAPS | HEIGHT | WIDTH | PIXELFORMAT | (compressed ? LINEARSIZE : PITCH) | (chain ? MIPMAPCOUNT : 0));
  WriteLE32(bytes + 12, height);
  WriteLE32(bytes + 16, width);
  // The pitch of a row, or the bytes of the largest level's blocks.
  const std::uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  // Blocks are rounded up per side: 10 x 6 in DXT1 is 3 * 2 blocks of 8 bytes, 48 in all.
  WriteLE32(bytes + 20, compressed ? (width + 3) / 4 * ((height + 3) / 4) * blockBytes : width * 4);
  WriteLE32(bytes + 28, levels);
  WriteLE32(bytes + 76, 32);  // the pixel format's size
  if (compressed) {
    WriteLE32(bytes + 80, FOURCC);
    WriteLE32(bytes + 84, static_cast<std::uint32_t>(format));
  } else {
    WriteLE32(bytes + 80, RGB | ALPHAPIXELS);
    WriteLE32(bytes + 88, 32);
    // Masks for red, green, blue and alpha; in little-endian order a texel's bytes are therefore
    // blue, green, red, alpha.
    WriteLE32(bytes + 92, 0x00FF0000u);
    WriteLE32(bytes + 96, 0x0000FF00u);
    WriteLE32(bytes + 100, 0x000000FFu);
    WriteLE32(bytes + 104, 0xFF000000u);
  }
  WriteLE32(bytes + 108, CAPS_TEXTURE | (chain ? CAPS_COMPLEX | CAPS_MIPMAP : 0));
  return out;
}

void CDdsHeader::ThrowBadFile(const std::string& name, const std::string& why) {
  THROW_GAME_EXCEPTION("Bad DDS file '" + name + "': " + why);
}

void CDdsHeader::Parse(const unsigned char* bytes, std::size_t available, std::uint64_t fileSize,
                       const std::string& name) {
  // The first test keeps the reads below inside the buffer, the second rejects a file that is
  // itself too short.
  if (available < FILE_HEADER_BYTES || fileSize < FILE_HEADER_BYTES) ThrowBadFile(name, "shorter than its header");
  if (ReadLE32(bytes) != MAKEFOURCC('D', 'D', 'S', ' ')) ThrowBadFile(name, "no DDS signature");
  if (ReadLE32(bytes + 4) != HEADER_SIZE) ThrowBadFile(name, "header size is not 124");
  m_nFileSize = fileSize;
  m_nHeight = ReadLE32(bytes + 12);
  m_nWidth = ReadLE32(bytes + 16);
  if (m_nWidth == 0 || m_nHeight == 0 || m_nWidth > MAX_DIMENSION || m_nHeight > MAX_DIMENSION)
    ThrowBadFile(name, "size " + std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight) + " out of range");
  // Bounding the count here also bounds the loops in Plan: a 4 x 4 file claiming 10 levels is cut
  // to 3.
  m_nMipCount = std::clamp<unsigned>(ReadLE32(bytes + 28), 1, FullChain(m_nWidth, m_nHeight));

  const std::uint32_t flags = ReadLE32(bytes + 80);
  const std::uint32_t fourCC = ReadLE32(bytes + 84);
  const std::uint32_t bits = ReadLE32(bytes + 88);
  const std::uint32_t greenMask = ReadLE32(bytes + 96);
  const std::uint32_t alphaMask = ReadLE32(bytes + 104);

  // Reset so that an object can parse a second file; the format doubles as the marker for "not
  // recognised", tested once after all branches.
  m_Format = D3DFMT_UNKNOWN;
  m_bCompressed = false;
  m_bForceOpaque4444 = false;
  // The four-character code flag is tested before the bit count, so a compressed file's bit count
  // is never looked at.
  if (flags & 0x4) {
    const D3DFORMAT dxt[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    for (D3DFORMAT f : dxt) {
      if (fourCC == static_cast<std::uint32_t>(f)) m_Format = f;
    }
    m_bCompressed = m_Format != D3DFMT_UNKNOWN;
    m_fBytesPerPixel = m_Format == D3DFMT_DXT1 ? 0.5f : 1.0f;
    m_nFileBytesPerPixel = 0;
  } else if (bits == 8) {
    m_Format = D3DFMT_R3G3B2;
    m_nFileBytesPerPixel = 1;
  } else if (bits == 16) {
    m_nFileBytesPerPixel = 2;
    // The order matters: the full alpha byte is tested first, then the green masks, and only then
    // any other alpha, so that 5-5-5 data with an alpha bit is not taken for 4-4-4-4.
    if (alphaMask == 0xFF00) {
      m_Format = D3DFMT_A8R3G3B2;
    } else if (greenMask == 0x07E0) {
      m_Format = D3DFMT_R5G6B5;
    } else if (greenMask == 0x03E0) {
      m_Format = alphaMask != 0 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    } else if (alphaMask != 0) {
      m_Format = D3DFMT_A4R4G4B4;
    } else if (greenMask == 0x00F0) {
      // 4-4-4-4 colour without alpha: shown opaque.
      m_Format = D3DFMT_A4R4G4B4;
      m_bForceOpaque4444 = true;
    } else {
      // Signed du/dv pairs of a bump map (u in the low byte, v in the high one).
      m_Format = D3DFMT_V8U8;
    }
  } else if (bits == 24) {
    m_Format = D3DFMT_X8R8G8B8;
    m_nFileBytesPerPixel = 3;
  } else if (bits == 32) {
    m_nFileBytesPerPixel = 4;
    // Any other alpha mask, including 0, makes the texture opaque X8R8G8B8.
    m_Format = alphaMask == 0xFF000000u ? D3DFMT_A8R8G8B8
               : alphaMask == 0xC0000000u ? D3DFMT_A2B10G10R10
                                          : D3DFMT_X8R8G8B8;
  }
  if (m_Format == D3DFMT_UNKNOWN) throw CGameException("Неизвестный формат файла - '" + name + "'", "TextureNode", 155);
  // 24-bit data takes 3 bytes in the file but 4 in the texture; the compressed branch has already
  // set its own value.
  if (!m_bCompressed) m_fBytesPerPixel = static_cast<float>(m_nFileBytesPerPixel == 3 ? 4 : m_nFileBytesPerPixel);
}

std::uint64_t CDdsHeader::FileRowBytes(unsigned w) const {
  // A DXT1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
  if (m_bCompressed) return std::uint64_t{std::max(1u, (w + 3) / 4)} * (m_Format == D3DFMT_DXT1 ? 8 : 16);
  return std::uint64_t{w} * m_nFileBytesPerPixel;
}

unsigned CDdsHeader::RowCount(unsigned h) const { return m_bCompressed ? std::max(1u, (h + 3) / 4) : h; }

std::uint64_t CDdsHeader::FileLevelBytes(unsigned w, unsigned h) const { return FileRowBytes(w) * RowCount(h); }

CDdsHeader::ST_PLAN CDdsHeader::Plan(unsigned quality, bool keepFullSize) const {
  ST_PLAN plan;
  plan.m_nWidth = m_nWidth;
  plan.m_nHeight = m_nHeight;
  plan.m_nLevels = m_nMipCount;
  // The strict comparison leaves at least one level: with 2 levels and quality 2 nothing is
  // dropped.
  if (!keepFullSize && quality != 0 && m_nMipCount > quality) {
    plan.m_nSkippedLevels = quality;
    plan.m_nLevels = m_nMipCount - quality;
    for (unsigned i = 0; i < quality; ++i) {
      // Added before halving, so each dropped level counts at its own size. A 256 x 256 A8R8G8B8
      // file with 9 levels and quality 2 skips 262144 + 65536 bytes and keeps 7 levels from 64 x
      // 64 down.
      plan.m_nSkipBytes += FileLevelBytes(plan.m_nWidth, plan.m_nHeight);
      plan.m_nWidth = Half(plan.m_nWidth);
      plan.m_nHeight = Half(plan.m_nHeight);
    }
  }
  unsigned w = plan.m_nWidth, h = plan.m_nHeight;
  for (unsigned i = 0; i < plan.m_nLevels; ++i) {
    plan.m_nKeptBytes += FileLevelBytes(w, h);
    w = Half(w);
    h = Half(h);
  }
  return plan;
}

void CDdsHeader::CheckFits(const ST_PLAN& plan, const std::string& name) const {
  // Skipped levels count too, since the kept ones lie behind them. Extra bytes at the end of the
  // file are accepted.
  const std::uint64_t needed = FILE_HEADER_BYTES + plan.m_nSkipBytes + plan.m_nKeptBytes;
  if (needed > m_nFileSize) {
    ThrowBadFile(name, std::to_string(m_nFileSize) + " bytes, its levels need " + std::to_string(needed));
  }
}
