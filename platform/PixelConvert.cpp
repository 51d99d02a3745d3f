/*
 * Moves pixels between storage formats by way of one common form, 32-bit ARGB with 8 bits per
 * channel. The row functions pick the layout for each pixel, widen narrow channels with Expand and
 * shrink them with Narrow. The DXT functions work on 4x4 blocks: encoding gathers 16 pixels and
 * leaves the colour part to stb_dxt, decoding rebuilds each block's palette and looks its pixels
 * up there. No state is kept between calls, and buffer sizes are the caller's duty, since nothing
 * here checks them.
 */
#include "platform/PixelConvert.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

// Uses only the low bits of v, so callers shift a channel down without masking off what lies above
// it. The 5-bit value 16 becomes 0x80 and then 0x84; the 2-bit value 2 takes three rounds, 0xA0,
// 0xA8 and 0xAA.
inline std::uint32_t Expand(std::uint32_t v, int bits) {
  // Replicates the top bits so that the largest value maps to 255.
  if (bits == 0) return 0;
  v &= (1u << bits) - 1;
  std::uint32_t out = v << (8 - bits);
  for (int shift = bits; shift < 8; shift += bits) out |= out >> bits;
  return out & 0xFF;
}

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

inline std::uint32_t A(std::uint32_t c) { return c >> 24; }
inline std::uint32_t R(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline std::uint32_t G(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline std::uint32_t B(std::uint32_t c) { return c & 0xFF; }
// Rounds an 8-bit channel to `bits` bits.
inline std::uint32_t Narrow(std::uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }
// The weights add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and the result fits a
// byte.
inline std::uint32_t Luminance(std::uint32_t c) { return (R(c) * 77 + G(c) * 150 + B(c) * 29 + 128) >> 8; }

}  // namespace

// The list matches the cases of the two row functions; a format added there belongs here too. The
// DXT formats are absent because they are converted by block, not by row.
bool CanConvertPixels(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: case D3DFMT_R3G3B2: case D3DFMT_A8R3G3B2:
    case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_A2B10G10R10:
      return true;
    default:
      return false;
  }
}

bool DecodeRowToArgb(D3DFORMAT format, const std::uint8_t* src, std::uint32_t* dst, UINT width) {
  for (UINT x = 0; x < width; ++x) {
    std::uint32_t c = 0;
    switch (format) {
      case D3DFMT_A8R8G8B8: c = ReadLE32(src + 4 * x); break;
      case D3DFMT_X8R8G8B8: c = ReadLE32(src + 4 * x) | 0xFF000000u; break;
      case D3DFMT_A8B8G8R8:
      case D3DFMT_X8B8G8R8: {
        const std::uint32_t v = ReadLE32(src + 4 * x);
        // In this layout red sits in the lowest byte, where B() looks, and blue where R() looks,
        // so the two are swapped.
        c = Argb(format == D3DFMT_X8B8G8R8 ? 0xFF : A(v), B(v), G(v), R(v));
        break;
      }
      case D3DFMT_R8G8B8: c = Argb(0xFF, src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
      case D3DFMT_R5G6B5: {
        const std::uint32_t v = ReadLE16(src + 2 * x);
        c = Argb(0xFF, Expand(v >> 11, 5), Expand(v >> 5, 6), Expand(v, 5));
        break;
      }
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        const std::uint32_t v = ReadLE16(src + 2 * x);
        const std::uint32_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) != 0 ? 0xFF : 0;
        c = Argb(a, Expand(v >> 10, 5), Expand(v >> 5, 5), Expand(v, 5));
        break;
      }
      case D3DFMT_A4R4G4B4:
      case D3DFMT_X4R4G4B4: {
        const std::uint32_t v = ReadLE16(src + 2 * x);
        c = Argb(format == D3DFMT_X4R4G4B4 ? 0xFF : Expand(v >> 12, 4), Expand(v >> 8, 4), Expand(v >> 4, 4),
                 Expand(v, 4));
        break;
      }
      case D3DFMT_R3G3B2: {
        const std::uint32_t v = src[x];
        c = Argb(0xFF, Expand(v >> 5, 3), Expand(v >> 2, 3), Expand(v, 2));
        break;
      }
      case D3DFMT_A8R3G3B2: {
        const std::uint32_t v = ReadLE16(src + 2 * x);
        c = Argb(v >> 8, Expand(v >> 5, 3), Expand(v >> 2, 3), Expand(v, 2));
        break;
      }
      case D3DFMT_A8: c = Argb(src[x], 0, 0, 0); break;
      case D3DFMT_L8: c = Argb(0xFF, src[x], src[x], src[x]); break;
      case D3DFMT_A8L8: c = Argb(src[2 * x + 1], src[2 * x], src[2 * x], src[2 * x]); break;
      case D3DFMT_A2B10G10R10: {
        const std::uint32_t v = ReadLE32(src + 4 * x);
        // Red is the lowest field. The 10-bit channels drop their two lowest bits: 514 gives 128,
        // the value that EncodeRowFromArgb stores as 514.
        c = Argb(Expand(v >> 30, 2), (v & 0x3FF) >> 2, ((v >> 10) & 0x3FF) >> 2, ((v >> 20) & 0x3FF) >> 2);
        break;
      }
      default:
        return false;
    }
    dst[x] = c;
  }
  return true;
}

// The mirror of DecodeRowToArgb, rounding where channels shrink. What a format cannot hold is
// lost: L8 keeps only brightness, A8 only alpha. The unused bits of the X formats are written as
// ones.
bool EncodeRowFromArgb(D3DFORMAT format, const std::uint32_t* src, std::uint8_t* dst, UINT width) {
  for (UINT x = 0; x < width; ++x) {
    const std::uint32_t c = src[x];
    switch (format) {
      case D3DFMT_A8R8G8B8: WriteLE32(dst + 4 * x, c); break;
      case D3DFMT_X8R8G8B8: WriteLE32(dst + 4 * x, c | 0xFF000000u); break;
      case D3DFMT_A8B8G8R8: WriteLE32(dst + 4 * x, (A(c) << 24) | (B(c) << 16) | (G(c) << 8) | R(c)); break;
      case D3DFMT_X8B8G8R8: WriteLE32(dst + 4 * x, 0xFF000000u | (B(c) << 16) | (G(c) << 8) | R(c)); break;
      case D3DFMT_R8G8B8:
        dst[3 * x] = static_cast<std::uint8_t>(B(c));
        dst[3 * x + 1] = static_cast<std::uint8_t>(G(c));
        dst[3 * x + 2] = static_cast<std::uint8_t>(R(c));
        break;
      // Narrow rounds to the nearest step: 128 becomes (128 * 31 + 127) / 255 = 16 in five bits,
      // which Expand turns back into 132.
      case D3DFMT_R5G6B5: WriteLE16(dst + 2 * x, (Narrow(R(c), 5) << 11) | (Narrow(G(c), 6) << 5) | Narrow(B(c), 5)); break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        // Alpha is cut at half: 127 clears the bit, 128 sets it.
        const std::uint32_t a = format == D3DFMT_X1R5G5B5 || A(c) >= 128 ? 0x8000 : 0;
        WriteLE16(dst + 2 * x, a | (Narrow(R(c), 5) << 10) | (Narrow(G(c), 5) << 5) | Narrow(B(c), 5));
        break;
      }
      case D3DFMT_A4R4G4B4:
      case D3DFMT_X4R4G4B4: {
        const std::uint32_t a = format == D3DFMT_X4R4G4B4 ? 0xF : Narrow(A(c), 4);
        WriteLE16(dst + 2 * x, (a << 12) | (Narrow(R(c), 4) << 8) | (Narrow(G(c), 4) << 4) | Narrow(B(c), 4));
        break;
      }
      case D3DFMT_R3G3B2:
        dst[x] = static_cast<std::uint8_t>((Narrow(R(c), 3) << 5) | (Narrow(G(c), 3) << 2) | Narrow(B(c), 2));
        break;
      case D3DFMT_A8R3G3B2:
        WriteLE16(dst + 2 * x, (A(c) << 8) | (Narrow(R(c), 3) << 5) | (Narrow(G(c), 3) << 2) | Narrow(B(c), 2));
        break;
      case D3DFMT_A8: dst[x] = static_cast<std::uint8_t>(A(c)); break;
      case D3DFMT_L8: dst[x] = static_cast<std::uint8_t>(Luminance(c)); break;
      case D3DFMT_A8L8:
        dst[2 * x] = static_cast<std::uint8_t>(Luminance(c));
        dst[2 * x + 1] = static_cast<std::uint8_t>(A(c));
        break;
      case D3DFMT_A2B10G10R10:
        WriteLE32(dst + 4 * x, (Narrow(A(c), 2) << 30) | (Narrow(B(c), 10) << 20) | (Narrow(G(c), 10) << 10) |
                                 Narrow(R(c), 10));
        break;
      default:
        return false;
    }
  }
  return true;
}

bool EncodeDxtFromArgb(D3DFORMAT format, const std::uint32_t* argb, UINT width, UINT height, std::uint8_t* dst) {
  const bool dxt1 = format == D3DFMT_DXT1;
  if (!dxt1 && format != D3DFMT_DXT2 && format != D3DFMT_DXT3 && format != D3DFMT_DXT4 && format != D3DFMT_DXT5)
    return false;
  const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
  const UINT blockBytes = dxt1 ? 8 : 16;
  // Rounds up to whole blocks, so a width of 5 takes two. A zero width or height gives no blocks,
  // so width - 1 and height - 1 below are never evaluated at 0.
  const UINT blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  for (UINT by = 0; by < blocksY; ++by) {
    for (UINT bx = 0; bx < blocksX; ++bx) {
      // The block's 16 pixels as RGBA bytes; edges repeat the last row or column.
      unsigned char rgba[64];
      for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
          // With a width of 5, all four columns of the second block read column 4, so the padding
          // brings in no foreign colour.
          const UINT sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
          const std::uint32_t c = argb[sy * width + sx];
          unsigned char* p = rgba + 4 * (y * 4 + x);
          p[0] = static_cast<unsigned char>(R(c));
          p[1] = static_cast<unsigned char>(G(c));
          p[2] = static_cast<unsigned char>(B(c));
          p[3] = static_cast<unsigned char>(A(c));
        }
      }
      std::uint8_t* out = dst + (by * blocksX + bx) * blockBytes;
      if (explicitAlpha) {
        // Four bits of alpha per pixel, then the colour block.
        for (int i = 0; i < 8; ++i) {
          // Byte i holds pixel 2i in its low half and pixel 2i + 1 in its high half; alphas 255
          // and 0 give 0x0F.
          const std::uint32_t lo = Narrow(rgba[4 * (2 * i) + 3], 4), hi = Narrow(rgba[4 * (2 * i + 1) + 3], 4);
          out[i] = static_cast<std::uint8_t>(lo | (hi << 4));
        }
        stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
      } else {
        // With 0 stb_dxt writes the 8-byte colour block alone; with 1 it writes an 8-byte alpha
        // block and then the colour block, filling the 16 bytes.
        stb_compress_dxt_block(out, rgba, dxt1 ? 0 : 1, STB_DXT_HIGHQUAL);
      }
    }
  }
  return true;
}

namespace {

// The four colours of a colour block; the fourth is transparent black in DXT1's three-colour
// mode (first colour not above the second).
void BlockColours(const std::uint8_t* block, bool dxt1, std::uint32_t colours[4]) {
  const std::uint32_t c0 = ReadLE16(block), c1 = ReadLE16(block + 2);
  const std::uint32_t r[2] = {Expand(c0 >> 11, 5), Expand(c1 >> 11, 5)};
  const std::uint32_t g[2] = {Expand(c0 >> 5, 6), Expand(c1 >> 5, 6)};
  const std::uint32_t b[2] = {Expand(c0, 5), Expand(c1, 5)};
  colours[0] = Argb(0xFF, r[0], g[0], b[0]);
  colours[1] = Argb(0xFF, r[1], g[1], b[1]);
  // The raw 16-bit values are compared, and only DXT1 lets their order matter. White then black
  // gives the greys 170 and 85 between them; black then white in DXT1 gives the single midpoint
  // 127.
  if (!dxt1 || c0 > c1) {
    colours[2] = Argb(0xFF, (2 * r[0] + r[1]) / 3, (2 * g[0] + g[1]) / 3, (2 * b[0] + b[1]) / 3);
    colours[3] = Argb(0xFF, (r[0] + 2 * r[1]) / 3, (g[0] + 2 * g[1]) / 3, (b[0] + 2 * b[1]) / 3);
  } else {
    colours[2] = Argb(0xFF, (r[0] + r[1]) / 2, (g[0] + g[1]) / 2, (b[0] + b[1]) / 2);
    colours[3] = 0;
  }
}

// The 16 alpha values of an interpolated (DXT4/5) alpha block.
void InterpolatedAlpha(const std::uint8_t* block, std::uint32_t alpha[16]) {
  const std::uint32_t a0 = block[0], a1 = block[1];
  std::uint32_t levels[8] = {a0, a1};
  // The order of the end points selects the mode. 255 and 0 give six levels between, from 6 * 255
  // / 7 = 218 down to 255 / 7 = 36; 0 and 255 give four, 51 to 204, plus the fixed 0 and 255.
  if (a0 > a1) {
    for (std::uint32_t i = 1; i < 7; ++i) levels[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (std::uint32_t i = 1; i < 5; ++i) levels[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    levels[6] = 0;
    levels[7] = 255;
  }
  std::uint64_t bits = 0;
  // Gathers the 48 index bits into one number because 3-bit indices cross byte borders: pixel 2
  // uses bits 6 to 8.
  for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) alpha[i] = levels[(bits >> (3 * i)) & 7];
}

}  // namespace

bool DecodeDxtToArgb(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint32_t* argb) {
  const bool dxt1 = format == D3DFMT_DXT1;
  const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
  if (!dxt1 && !explicitAlpha && format != D3DFMT_DXT4 && format != D3DFMT_DXT5) return false;
  const UINT blockBytes = dxt1 ? 8 : 16;
  const UINT blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  for (UINT by = 0; by < blocksY; ++by) {
    for (UINT bx = 0; bx < blocksX; ++bx) {
      const std::uint8_t* block = blocks + (static_cast<std::size_t>(by) * blocksX + bx) * blockBytes;
      // Stays unset for DXT1, whose palette from BlockColours already carries the alpha; it is
      // read only for the other formats.
      std::uint32_t alpha[16];
      if (explicitAlpha) {
        for (int i = 0; i < 16; ++i) alpha[i] = Expand(block[i / 2] >> (4 * (i % 2)), 4);
      } else if (!dxt1) {
        InterpolatedAlpha(block, alpha);
      }
      const std::uint8_t* colourBlock = dxt1 ? block : block + 8;
      std::uint32_t colours[4];
      BlockColours(colourBlock, dxt1, colours);
      const std::uint32_t indices = ReadLE32(colourBlock + 4);
      // Blocks at the right and bottom edges may reach past the image; those pixels are skipped,
      // so argb needs just width * height entries.
      for (UINT y = 0; y < 4 && by * 4 + y < height; ++y) {
        for (UINT x = 0; x < 4 && bx * 4 + x < width; ++x) {
          const UINT i = y * 4 + x;
          // Two bits per pixel, lowest first: pixel 5 uses bits 10 and 11.
          std::uint32_t c = colours[(indices >> (2 * i)) & 3];
          if (!dxt1) c = (c & 0xFFFFFFu) | (alpha[i] << 24);
          argb[static_cast<std::size_t>(by * 4 + y) * width + bx * 4 + x] = c;
        }
      }
    }
  }
  return true;
}
