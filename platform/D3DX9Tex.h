#pragma once
// D3DX image files: textures and surfaces made from TGA, BMP, PNG and JPEG files held in
// memory (platform/ImageDecode.h reads them), surface-to-surface copies, and saving a
// surface as an image file (screenshots). DDS files are not read here: the engine has its
// own reader. Every call checks its input: a file that does not decode, or whose sizes do
// not fit, gives D3DXERR_INVALIDDATA and no resource.
#include "platform/D3DX9Core.h"
#include "platform/D3DXImageInfo.h"

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// width/height: 0, D3DX_DEFAULT or D3DX_DEFAULT_NONPOW2 take the image's size (no rounding to
// powers of two), other values scale the image. mipLevels 0 or D3DX_DEFAULT: a full chain,
// filtered down by halves. format D3DFMT_UNKNOWN or D3DFMT_FROM_FILE: the file's (R8G8B8
// becomes X8R8G8B8). colorKey: pixels of that ARGB value become transparent black (0: none).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);

// Loads the image (or sourceRect of it) into the surface (or destRect of it), scaled to fit.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, const void* data, UINT size,
                                        const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* sourceInfo);
// Copies (and scales) a rectangle of one surface into another; any readable surface to any
// writable one, on the GPU when both can be drawn into.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey);
// Loads pixels from memory (rows of the given format and pitch) into the surface.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* sourceMemory, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colorKey);

// Writes the surface (or the rectangle) as JPEG (quality 90, libjpeg-turbo), PNG (libpng;
// with alpha), BMP or TGA (stb_image_write).
HRESULT D3DXSaveSurfaceToFileA(const char* fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* sourceRect);
inline HRESULT D3DXSaveSurfaceToFile(const char* fileName, D3DXIMAGE_FILEFORMAT format,
                                     IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                     const RECT* sourceRect) {
  return D3DXSaveSurfaceToFileA(fileName, format, surface, palette, sourceRect);
}
// The same into a new buffer.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* sourceRect);
