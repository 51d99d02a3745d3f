#pragma once
// The alpha bytes of a texture's pixels, for pictures that are hit only where they are not
// transparent. A point is looked up by mapping the picture's size onto the mask's. The texture
// is converted to A8R8G8B8 first, whatever its format; one that cannot be read gives an empty
// mask, which lets every point through.
#include <cstdint>
#include <vector>

class CTexture;
class IDirect3DTexture9;

class CAlphaMask {
 public:
  // The mask of the texture's current frame, level 0 (empty without a texture).
  void Build(CTexture* texture);
  // The mask of the texture's level 0 (empty without a texture).
  void Build(IDirect3DTexture9* texture);
  void Clear();
  // (dx, dy): the point relative to the picture's top-left corner; (w, h): its size.
  bool Hit(float dx, float dy, float w, float h) const;
  bool IsEmpty() const { return m_Bytes.empty(); }

  std::vector<std::uint8_t> m_Bytes;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
};
