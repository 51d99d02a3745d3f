#include "platform/GLFormats.h"

#include <array>
#include <limits>

#include "platform/GLLoader.h"

namespace {

GLFormatInfo Plain(D3DFORMAT f, UINT bpp, GLenum internal, GLenum format, GLenum type, bool rt = false) {
  GLFormatInfo info;
  info.format = f;
  info.bytesPerPixel = bpp;
  info.internalFormat = internal;
  info.uploadFormat = format;
  info.uploadType = type;
  info.renderTarget = rt;
  return info;
}

GLFormatInfo WithSwizzle(GLFormatInfo info, GLint r, GLint g, GLint b, GLint a) {
  info.swizzle[0] = r;
  info.swizzle[1] = g;
  info.swizzle[2] = b;
  info.swizzle[3] = a;
  return info;
}

GLFormatInfo Block(D3DFORMAT f, UINT bytes, GLenum internal) {
  GLFormatInfo info;
  info.format = f;
  info.compressed = true;
  info.blockBytes = bytes;
  info.internalFormat = internal;
  return info;
}

GLFormatInfo Depth(D3DFORMAT f, GLenum internal, bool stencil) {
  GLFormatInfo info;
  info.format = f;
  info.internalFormat = internal;
  info.depth = true;
  info.stencil = stencil;
  return info;
}

// D3D's memory layouts are little-endian words with the named channels from the high bits
// down, so A8R8G8B8 is the bytes B, G, R, A (GL_BGRA), and the 16-bit formats match GL's
// *_REV packed types with GL_BGRA.
std::array<GLFormatInfo, 24> BuildTable() {
  return {
      Plain(D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true),
      WithSwizzle(Plain(D3DFMT_X8R8G8B8, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, true), GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
      Plain(D3DFMT_A8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true),
      WithSwizzle(Plain(D3DFMT_X8B8G8R8, 4, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, true), GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
      // 16-bit colour targets (the hero choice's ground shadow) are drawn into as GL_RGB8: GL 3.3
      // core does not promise GL_RGB565 as a target; the extra bits only make it finer.
      Plain(D3DFMT_R5G6B5, 2, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true),
      WithSwizzle(Plain(D3DFMT_X1R5G5B5, 2, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
      Plain(D3DFMT_A1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV),
      Plain(D3DFMT_A4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV),
      WithSwizzle(Plain(D3DFMT_X4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
      Plain(D3DFMT_R3G3B2, 1, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2),
      [] {
        GLFormatInfo i = Plain(D3DFMT_A8R3G3B2, 2, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        i.convertToBgra = true;
        return i;
      }(),
      Plain(D3DFMT_A2B10G10R10, 4, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, true),
      WithSwizzle(Plain(D3DFMT_A8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED),
      WithSwizzle(Plain(D3DFMT_L8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE),
      WithSwizzle(Plain(D3DFMT_A8L8, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN),
      // Signed bump pairs: u in the low byte, v in the high one; sampling gives (u, v, 1, 1).
      WithSwizzle(Plain(D3DFMT_V8U8, 2, GL_RG8_SNORM, GL_RG, GL_BYTE), GL_RED, GL_GREEN, GL_ONE, GL_ONE),
      // DXT1 keeps its 1-bit alpha (the three-colour blocks' transparent black); DXT2 and
      // DXT4 are the premultiplied forms of DXT3 and DXT5 and hold the same blocks.
      Block(D3DFMT_DXT1, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT),
      Block(D3DFMT_DXT2, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
      Block(D3DFMT_DXT3, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
      Block(D3DFMT_DXT4, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
      Block(D3DFMT_DXT5, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
      Depth(D3DFMT_D24S8, GL_DEPTH24_STENCIL8, true),
      Depth(D3DFMT_D24X8, GL_DEPTH24_STENCIL8, false),
      Depth(D3DFMT_D16, GL_DEPTH_COMPONENT16, false),
  };
}

const GLFormatInfo kD32 = Depth(D3DFMT_D32, GL_DEPTH_COMPONENT32, false);

}  // namespace

const GLFormatInfo* FindGLFormat(D3DFORMAT format) {
  static const std::array<GLFormatInfo, 24> table = BuildTable();
  if (format == D3DFMT_D32) return &kD32;
  for (const GLFormatInfo& info : table) {
    if (info.format != format) continue;
    if (info.compressed && !gl.s3tc) return nullptr;
    return &info;
  }
  return nullptr;
}

std::size_t FormatPitch(const GLFormatInfo& info, UINT width) {
  // A UINT times a per-pixel or per-block size fits std::size_t (64 bits) with room to spare.
  if (info.compressed) return (static_cast<std::size_t>(width) + 3) / 4 * info.blockBytes;
  return static_cast<std::size_t>(width) * info.bytesPerPixel;
}

UINT FormatRows(const GLFormatInfo& info, UINT height) {
  return info.compressed ? height / 4 + (height % 4 != 0 ? 1 : 0) : height;
}

std::size_t FormatLevelBytes(const GLFormatInfo& info, UINT width, UINT height) {
  const std::size_t pitch = FormatPitch(info, width);
  const std::size_t rows = FormatRows(info, height);
  if (rows != 0 && pitch > std::numeric_limits<std::size_t>::max() / rows)
    return std::numeric_limits<std::size_t>::max();
  return pitch * rows;
}

std::size_t FormatTextureBytes(const GLFormatInfo& info, UINT width, UINT height, UINT levels) {
  std::size_t total = 0;
  for (UINT level = 0; level < levels; ++level) {
    const std::size_t bytes = FormatLevelBytes(info, LevelSize(width, level), LevelSize(height, level));
    if (bytes > std::numeric_limits<std::size_t>::max() - total) return std::numeric_limits<std::size_t>::max();
    total += bytes;
  }
  return total;
}

UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}
