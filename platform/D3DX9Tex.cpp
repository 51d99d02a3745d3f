// D3DX image files: decoding through platform/ImageDecode.h, writing through the JPEG and
// PNG codecs and stb_image_write (BMP, TGA).
#include "platform/D3DX9Tex.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/GLDevice.h"
#include "platform/GLFormats.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"
#include "platform/ImageDecode.h"
#include "platform/JpegCodec.h"
#include "platform/PixelConvert.h"
#include "platform/PngCodec.h"

namespace {

using Image = DecodedImage;

HRESULT Decode(const void* data, UINT size, Image* image, D3DXIMAGE_INFO* info) {
  return DecodeImageFile(data, size, kMaxImagePixels, image, info);
}

bool Crop(const Image& source, const RECT& r, Image* out) {
  if (!RectInside(r, source.width, source.height)) return false;
  out->width = static_cast<UINT>(r.right - r.left);
  out->height = static_cast<UINT>(r.bottom - r.top);
  out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
  for (UINT y = 0; y < out->height; ++y)
    std::memcpy(&out->pixels[static_cast<std::size_t>(y) * out->width],
                &source.pixels[static_cast<std::size_t>(r.top + y) * source.width + r.left], out->width * 4);
  return true;
}

std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
  }
  return out;
}

// Scales to w x h: point sampling for D3DX_FILTER_NONE and POINT, else a box average when
// shrinking by whole factors and bilinear otherwise.
Image Scale(const Image& source, UINT w, UINT h, DWORD filter) {
  if (source.width == w && source.height == h) return source;
  Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * h);
  const DWORD kind = filter & 0xFF;
  const bool point = kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT;
  const bool box = !point && source.width % w == 0 && source.height % h == 0;
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      std::uint32_t c;
      if (point) {
        c = source.pixels[static_cast<std::size_t>(y * source.height / h) * source.width + x * source.width / w];
      } else if (box) {
        const UINT fx = source.width / w, fy = source.height / h;
        std::uint64_t sum[4] = {};
        for (UINT j = 0; j < fy; ++j)
          for (UINT i = 0; i < fx; ++i) {
            const std::uint32_t p = source.pixels[static_cast<std::size_t>(y * fy + j) * source.width + x * fx + i];
            for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
          }
        const std::uint64_t n = static_cast<std::uint64_t>(fx) * fy;
        c = 0;
        for (int k = 0; k < 4; ++k) c |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
      } else {
        const float sx = std::max(0.0f, (static_cast<float>(x) + 0.5f) * source.width / w - 0.5f);
        const float sy = std::max(0.0f, (static_cast<float>(y) + 0.5f) * source.height / h - 0.5f);
        const UINT x0 = std::min(static_cast<UINT>(sx), source.width - 1), y0 = std::min(static_cast<UINT>(sy), source.height - 1);
        const UINT x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
        const float tx = sx - static_cast<float>(x0), ty = sy - static_cast<float>(y0);
        auto at = [&](UINT px, UINT py) { return source.pixels[static_cast<std::size_t>(py) * source.width + px]; };
        c = Lerp(Lerp(at(x0, y0), at(x1, y0), tx), Lerp(at(x0, y1), at(x1, y1), tx), ty);
      }
      out.pixels[static_cast<std::size_t>(y) * w + x] = c;
    }
  }
  return out;
}

void ApplyColourKey(Image* image, D3DCOLOR key) {
  if (key == 0) return;
  for (std::uint32_t& p : image->pixels)
    if (p == key) p = 0;
}

// Encodes the image into memory of the format (rows `pitch` apart; DXT: rows of blocks).
bool Encode(const Image& image, D3DFORMAT format, std::uint8_t* dst, UINT pitch) {
  const GLFormatInfo* info = FindGLFormat(format);
  if (info != nullptr && info->compressed) {
    std::vector<std::uint8_t> blocks(FormatLevelBytes(*info, image.width, image.height));
    if (!EncodeDxtFromArgb(format, image.pixels.data(), image.width, image.height, blocks.data())) return false;
    const std::size_t rowBytes = FormatPitch(*info, image.width);
    for (UINT row = 0; row < FormatRows(*info, image.height); ++row)
      std::memcpy(dst + static_cast<std::size_t>(row) * pitch, blocks.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    return true;
  }
  for (UINT y = 0; y < image.height; ++y)
    if (!EncodeRowFromArgb(format, &image.pixels[static_cast<std::size_t>(y) * image.width],
                           dst + static_cast<std::size_t>(y) * pitch, image.width))
      return false;
  return true;
}

// Writes the image into the surface's rectangle (the image already has the rectangle's size).
HRESULT WriteSurface(IDirect3DSurface9* destination, const RECT& rect, const Image& image) {
  auto* surface = dynamic_cast<GLSurface*>(destination);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  if (surface->IsDrawable()) {
    // A render target takes 8-bit BGRA rows.
    const D3DFORMAT format = surface->Info().format;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    return surface->Device()->WriteSurface(surface, rect, image.pixels.data(), image.width * 4) ? D3D_OK
                                                                                                : D3DERR_INVALIDCALL;
  }
  D3DLOCKED_RECT locked{};
  HRESULT hr = destination->LockRect(&locked, &rect, 0);
  if (FAILED(hr)) return hr;
  const bool ok = Encode(image, surface->Info().format, static_cast<std::uint8_t*>(locked.pBits),
                         static_cast<UINT>(locked.Pitch));
  hr = destination->UnlockRect();
  return ok ? hr : D3DERR_INVALIDCALL;
}

// Reads the surface's rectangle as ARGB.
HRESULT ReadSurface(IDirect3DSurface9* source, const RECT& rect, Image* image) {
  auto* surface = dynamic_cast<GLSurface*>(source);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  image->width = static_cast<UINT>(rect.right - rect.left);
  image->height = static_cast<UINT>(rect.bottom - rect.top);
  image->pixels.assign(static_cast<std::size_t>(image->width) * image->height, 0);
  if (std::uint8_t* memory = surface->MemoryData()) {
    const D3DFORMAT format = surface->Info().format;
    if (surface->Info().compressed) {
      // The whole level is decoded, then the rectangle taken from it.
      D3DSURFACE_DESC desc{};
      surface->GetDesc(&desc);
      std::vector<std::uint32_t> whole(static_cast<std::size_t>(desc.Width) * desc.Height);
      if (!DecodeDxtToArgb(format, memory, desc.Width, desc.Height, whole.data())) return D3DERR_INVALIDCALL;
      for (UINT y = 0; y < image->height; ++y)
        std::copy_n(&whole[static_cast<std::size_t>(rect.top + y) * desc.Width + static_cast<std::size_t>(rect.left)],
                    image->width, &image->pixels[static_cast<std::size_t>(y) * image->width]);
      return D3D_OK;
    }
    if (!CanConvertPixels(format)) return D3DERR_INVALIDCALL;
    const UINT bpp = surface->Info().bytesPerPixel;
    for (UINT y = 0; y < image->height; ++y)
      DecodeRowToArgb(format, memory + static_cast<std::size_t>(rect.top + y) * surface->Pitch() + static_cast<std::size_t>(rect.left) * bpp,
                      &image->pixels[static_cast<std::size_t>(y) * image->width], image->width);
    return D3D_OK;
  }
  if (!surface->IsReadable()) return D3DERR_INVALIDCALL;
  return surface->Device()->ReadSurface(surface, rect, D3DFMT_A8R8G8B8, image->pixels.data(), image->width * 4)
             ? D3D_OK
             : D3DERR_INVALIDCALL;
}

RECT WholeOf(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  return RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

// Halves an image (box filter; odd edges repeat).
Image HalfSize(const Image& source) {
  Image out;
  out.width = std::max(source.width / 2, 1u);
  out.height = std::max(source.height / 2, 1u);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (UINT y = 0; y < out.height; ++y)
    for (UINT x = 0; x < out.width; ++x) {
      std::uint32_t sum[4] = {};
      for (UINT j = 0; j < 2; ++j)
        for (UINT i = 0; i < 2; ++i) {
          const UINT sx = std::min(2 * x + i, source.width - 1), sy = std::min(2 * y + j, source.height - 1);
          const std::uint32_t p = source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
          for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
        }
      std::uint32_t c = 0;
      for (int k = 0; k < 4; ++k) c |= ((sum[k] + 2) / 4) << (8 * k);
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = c;
    }
  return out;
}

void WriteToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

HRESULT EncodeFile(D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface, const RECT* sourceRect,
                   std::vector<std::uint8_t>* file) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  const RECT whole = WholeOf(surface);
  const RECT rect = sourceRect != nullptr ? *sourceRect : whole;
  if (!RectInside(rect, static_cast<UINT>(whole.right), static_cast<UINT>(whole.bottom))) return D3DERR_INVALIDCALL;
  Image image;
  HRESULT hr = ReadSurface(surface, rect, &image);
  if (FAILED(hr)) return hr;
  if (format == D3DXIFF_JPG)
    return EncodeJpeg(image.pixels.data(), image.width, image.height, 90, file) ? D3D_OK : E_FAIL;
  if (format == D3DXIFF_PNG) return EncodePng(image.pixels.data(), image.width, image.height, file) ? D3D_OK : E_FAIL;
  if (format != D3DXIFF_BMP && format != D3DXIFF_TGA) return E_NOTIMPL;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const bool withAlpha = format == D3DXIFF_TGA;
  const int components = withAlpha ? 4 : 3;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * components);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t c = image.pixels[i];
    std::uint8_t* p = &bytes[i * components];
    p[0] = static_cast<std::uint8_t>(c >> 16);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c);
    if (withAlpha) p[3] = static_cast<std::uint8_t>(c >> 24);
  }
  const int ok = format == D3DXIFF_BMP ? stbi_write_bmp_to_func(WriteToVector, file, w, h, components, bytes.data())
                                       : stbi_write_tga_to_func(WriteToVector, file, w, h, components, bytes.data());
  return ok != 0 ? D3D_OK : E_FAIL;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  if (info == nullptr) return D3DERR_INVALIDCALL;
  return ReadImageFileInfo(data, size, info);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture9** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (device == nullptr) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) != 0) return D3DERR_INVALIDCALL;  // render targets start empty
  Image image;
  D3DXIMAGE_INFO info{};
  HRESULT hr = Decode(data, size, &image, &info);
  if (FAILED(hr)) return hr;
  auto fromImage = [](UINT requested, UINT imageSize) {
    return requested == 0 || requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2 ||
                   requested == D3DX_FROM_FILE
               ? imageSize
               : requested;
  };
  const UINT w = fromImage(width, info.Width), h = fromImage(height, info.Height);
  if (w > kMaxImageSide || h > kMaxImageSide) return D3DERR_INVALIDCALL;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = info.Format;
  if (format == D3DFMT_R8G8B8) format = D3DFMT_X8R8G8B8;  // no 24-bit textures in GL's layouts
  const UINT levels = mipLevels == D3DX_FROM_FILE ? 1 : (mipLevels == D3DX_DEFAULT ? 0 : mipLevels);

  ApplyColourKey(&image, colorKey);
  Image top = Scale(image, w, h, filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter);

  IDirect3DTexture9* created = nullptr;
  hr = device->CreateTexture(w, h, levels, usage, format, pool, &created, nullptr);
  if (hr == D3DERR_NOTAVAILABLE && format != D3DFMT_A8R8G8B8) {
    // A format the device lacks: the nearest one it has.
    hr = device->CreateTexture(w, h, levels, usage, D3DFMT_A8R8G8B8, pool, &created, nullptr);
  }
  if (FAILED(hr)) return hr;
  Image level = std::move(top);
  for (UINT l = 0; l < created->GetLevelCount(); ++l) {
    if (l > 0) level = HalfSize(level);
    IDirect3DSurface9* surface = nullptr;
    hr = created->GetSurfaceLevel(l, &surface);
    if (SUCCEEDED(hr)) {
      hr = WriteSurface(surface, WholeOf(surface), level);
      surface->Release();
    }
    if (FAILED(hr)) {
      created->Release();
      return hr;
    }
    (void)mipFilter;
  }
  if (sourceInfo != nullptr) *sourceInfo = info;
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, texture);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY* /*destPalette*/,
                                        const RECT* destRect, const void* data, UINT size, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo) {
  if (destination == nullptr) return D3DERR_INVALIDCALL;
  Image image;
  D3DXIMAGE_INFO info{};
  HRESULT hr = Decode(data, size, &image, &info);
  if (FAILED(hr)) return hr;
  if (sourceRect != nullptr) {
    Image cropped;
    if (!Crop(image, *sourceRect, &cropped)) return D3DERR_INVALIDCALL;
    image = std::move(cropped);
  }
  const RECT whole = WholeOf(destination);
  const RECT rect = destRect != nullptr ? *destRect : whole;
  if (!RectInside(rect, static_cast<UINT>(whole.right), static_cast<UINT>(whole.bottom))) return D3DERR_INVALIDCALL;
  ApplyColourKey(&image, colorKey);
  const Image scaled = Scale(image, static_cast<UINT>(rect.right - rect.left), static_cast<UINT>(rect.bottom - rect.top),
                             filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter);
  hr = WriteSurface(destination, rect, scaled);
  if (SUCCEEDED(hr) && sourceInfo != nullptr) *sourceInfo = info;
  return hr;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* /*destPalette*/,
                                   const RECT* destRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* /*sourcePalette*/, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  if (destination == nullptr || source == nullptr) return D3DERR_INVALIDCALL;
  const RECT srcWhole = WholeOf(source), dstWhole = WholeOf(destination);
  const RECT s = sourceRect != nullptr ? *sourceRect : srcWhole;
  const RECT d = destRect != nullptr ? *destRect : dstWhole;
  if (!RectInside(s, static_cast<UINT>(srcWhole.right), static_cast<UINT>(srcWhole.bottom)) ||
      !RectInside(d, static_cast<UINT>(dstWhole.right), static_cast<UINT>(dstWhole.bottom)))
    return D3DERR_INVALIDCALL;
  auto* src = dynamic_cast<GLSurface*>(source);
  auto* dst = dynamic_cast<GLSurface*>(destination);
  if (src == nullptr || dst == nullptr) return D3DERR_INVALIDCALL;
  if (colorKey == 0 && src->IsReadable() && dst->IsDrawable() && src->MemoryData() == nullptr) {
    // Both images live in GL: copy (and scale) there.
    const DWORD kind = filter & 0xFF;
    IDirect3DDevice9* device = nullptr;
    src->GetDevice(&device);
    const HRESULT hr = device->StretchRect(source, &s, destination, &d,
                                           kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT ? D3DTEXF_POINT : D3DTEXF_LINEAR);
    device->Release();
    return hr;
  }
  Image image;
  HRESULT hr = ReadSurface(source, s, &image);
  if (FAILED(hr)) return hr;
  ApplyColourKey(&image, colorKey);
  const Image scaled = Scale(image, static_cast<UINT>(d.right - d.left), static_cast<UINT>(d.bottom - d.top),
                             filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter);
  return WriteSurface(destination, d, scaled);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* /*destPalette*/,
                                  const RECT* destRect, const void* sourceMemory, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* /*sourcePalette*/, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colorKey) {
  if (destination == nullptr || sourceMemory == nullptr || sourceRect == nullptr) return D3DERR_INVALIDCALL;
  if (!CanConvertPixels(sourceFormat)) return D3DERR_INVALIDCALL;
  const RECT& s = *sourceRect;
  if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom) return D3DERR_INVALIDCALL;
  const GLFormatInfo* info = FindGLFormat(sourceFormat);
  const UINT bpp = info != nullptr ? info->bytesPerPixel : 3;  // R8G8B8 has no GL layout
  Image image;
  image.width = static_cast<UINT>(s.right - s.left);
  image.height = static_cast<UINT>(s.bottom - s.top);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const auto* base = static_cast<const std::uint8_t*>(sourceMemory);
  for (UINT y = 0; y < image.height; ++y)
    DecodeRowToArgb(sourceFormat, base + static_cast<std::size_t>(s.top + y) * sourcePitch + static_cast<std::size_t>(s.left) * bpp,
                    &image.pixels[static_cast<std::size_t>(y) * image.width], image.width);
  const RECT whole = WholeOf(destination);
  const RECT d = destRect != nullptr ? *destRect : whole;
  if (!RectInside(d, static_cast<UINT>(whole.right), static_cast<UINT>(whole.bottom))) return D3DERR_INVALIDCALL;
  ApplyColourKey(&image, colorKey);
  const Image scaled = Scale(image, static_cast<UINT>(d.right - d.left), static_cast<UINT>(d.bottom - d.top),
                             filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter);
  return WriteSurface(destination, d, scaled);
}

HRESULT D3DXSaveSurfaceToFileA(const char* fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* /*palette*/, const RECT* sourceRect) {
  if (fileName == nullptr) return D3DERR_INVALIDCALL;
  std::vector<std::uint8_t> file;
  const HRESULT hr = EncodeFile(format, surface, sourceRect, &file);
  if (FAILED(hr)) return hr;
  std::FILE* out = std::fopen(fileName, "wb");
  if (out == nullptr) return E_FAIL;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  const bool closed = std::fclose(out) == 0;
  return written && closed ? D3D_OK : E_FAIL;
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY* /*palette*/, const RECT* sourceRect) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  std::vector<std::uint8_t> file;
  HRESULT hr = EncodeFile(format, surface, sourceRect, &file);
  if (FAILED(hr)) return hr;
  hr = D3DXCreateBuffer(static_cast<DWORD>(file.size()), buffer);
  if (FAILED(hr)) return hr;
  if (!file.empty()) std::memcpy((*buffer)->GetBufferPointer(), file.data(), file.size());
  return D3D_OK;
}
