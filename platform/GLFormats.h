#pragma once
// How each D3DFORMAT is stored in GL and laid out in memory (lock pitch, level sizes).
// Platform-internal.
#include <GL/glcorearb.h>

#include <cstddef>

#include "platform/D3D9Defs.h"

struct GLFormatInfo {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  bool compressed = false;  // 4x4 blocks of blockBytes
  UINT bytesPerPixel = 0;   // uncompressed formats
  UINT blockBytes = 0;      // compressed formats
  GLenum internalFormat = 0;
  GLenum uploadFormat = 0;  // glTexImage2D format and type of the memory layout
  GLenum uploadType = 0;
  // Memory layout GL cannot read: converted to 8-bit BGRA on upload.
  bool convertToBgra = false;
  // Component swizzle of the GL texture (GL_RED, ..., GL_ZERO, GL_ONE): X formats read alpha
  // as 1, A8 reads as (0, 0, 0, a), L8 as (l, l, l, 1).
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool renderTarget = false;  // can be drawn into
  bool depth = false;         // depth(-stencil) renderbuffer format
  bool stencil = false;
};

// Null for formats the layer does not handle (and for DXT formats without S3TC support).
const GLFormatInfo* FindGLFormat(D3DFORMAT format);

// Largest image the layer keeps in bytes (a texture's levels together, or a surface), far
// above anything the game loads.
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 30;

// Bytes from one row (of pixels, or of 4x4 blocks) of a level to the next, the number of such
// rows, and the bytes of the whole level, for a level of the given size. Sizes are computed in
// std::size_t (a 32768 x 32768 A8R8G8B8 level is 4 GiB, which a UINT cannot hold); a size
// std::size_t cannot hold comes out as its largest value.
std::size_t FormatPitch(const GLFormatInfo& info, UINT width);
UINT FormatRows(const GLFormatInfo& info, UINT height);
std::size_t FormatLevelBytes(const GLFormatInfo& info, UINT width, UINT height);
// Bytes of the first `levels` levels of a texture whose level 0 is width x height.
std::size_t FormatTextureBytes(const GLFormatInfo& info, UINT width, UINT height, UINT levels);
// Size of level `level` of a texture whose level 0 is `size` (never below 1).
inline UINT LevelSize(UINT size, UINT level) {
  const UINT s = level >= 32 ? 0 : size >> level;
  return s == 0 ? 1 : s;
}
// Levels of a full chain down to 1x1.
UINT FullChainLevels(UINT width, UINT height);
// Whether r is a non-empty rectangle lying wholly inside a width x height image or level;
// the check every lock, copy and blit makes before it touches pixels.
inline bool RectInside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= width &&
         static_cast<UINT>(r.bottom) <= height;
}
