#include "platform/GLTexture.h"
#include "platform/DeviceHandOut.h"

#include <algorithm>
#include <cstring>

#include "platform/GLDevice.h"
#include "platform/GLSurface.h"
#include "platform/PixelConvert.h"

HRESULT GLTexture::Create(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, GLTexture** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (gl.maxTextureSize > 0 && (width > static_cast<UINT>(gl.maxTextureSize) || height > static_cast<UINT>(gl.maxTextureSize)))
    return D3DERR_INVALIDCALL;
  const GLFormatInfo* info = FindGLFormat(format);
  if (info == nullptr || info->depth) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) return D3DERR_NOTAVAILABLE;
  const UINT chain = FullChainLevels(width, height);
  if (levels == 0) levels = chain;
  if (levels > chain) return D3DERR_INVALIDCALL;
  if (pool == D3DPOOL_SCRATCH) pool = D3DPOOL_SYSTEMMEM;
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  if (renderTarget && (pool != D3DPOOL_DEFAULT || !info->renderTarget)) return D3DERR_INVALIDCALL;

  if (FormatTextureBytes(*info, width, height, levels) > kMaxImageBytes) return E_OUTOFMEMORY;

  auto* t = new GLTexture(device, pool);
  t->width_ = width;
  t->height_ = height;
  t->levels_ = levels;
  t->usage_ = usage;
  t->info_ = info;
  t->levelData_.resize(levels);
  t->surfaces_.assign(levels, nullptr);
  t->locks_.resize(levels);
  if (!renderTarget) {
    for (UINT l = 0; l < levels; ++l)
      t->levelData_[l].assign(FormatLevelBytes(*info, t->Width(l), t->Height(l)), 0);
  }

  if (pool != D3DPOOL_SYSTEMMEM) {
    while (gl.GetError() != GL_NO_ERROR) {
    }
    device->TouchTextureUnit();
    gl.GenTextures(1, &t->texture_);
    gl.BindTexture(GL_TEXTURE_2D, t->texture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (UINT l = 0; l < levels; ++l) {
      const GLsizei w = static_cast<GLsizei>(t->Width(l)), h = static_cast<GLsizei>(t->Height(l));
      if (info->compressed) {
        gl.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), info->internalFormat, w, h, 0,
                                static_cast<GLsizei>(t->levelData_[l].size()), t->levelData_[l].data());
      } else {
        // Contents start as zeros (render targets: undefined until drawn).
        const void* data = renderTarget || info->convertToBgra ? nullptr : t->levelData_[l].data();
        const GLenum uploadFormat = info->convertToBgra ? GL_BGRA : info->uploadFormat;
        const GLenum uploadType = info->convertToBgra ? GL_UNSIGNED_BYTE : info->uploadType;
        gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), static_cast<GLint>(info->internalFormat), w, h, 0,
                      uploadFormat, uploadType, data);
      }
    }
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) {
      t->Destroy();
      return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
    }
  }
  t->AddRefPublic();
  *texture = t;
  return D3D_OK;
}

GLTexture::~GLTexture() {
  for (GLSurface* s : surfaces_) delete s;
  if (texture_ != 0) {
    Device()->ForgetTexture(texture_);
    gl.DeleteTextures(1, &texture_);
  }
}

HRESULT GLTexture::GetDevice(IDirect3DDevice9** device) {
  return HandOutDevice(Device(), device);
}

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (desc == nullptr || level >= levels_) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{info_->format, D3DRTYPE_SURFACE, usage_, Pool(), D3DMULTISAMPLE_NONE, 0, Width(level),
                          Height(level)};
  return D3D_OK;
}

GLSurface* GLTexture::Level(UINT level) {
  if (level >= levels_) return nullptr;
  if (surfaces_[level] == nullptr) surfaces_[level] = GLSurface::MakeLevel(this, level);
  return surfaces_[level];
}

HRESULT GLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  GLSurface* s = Level(level);
  if (s == nullptr) return D3DERR_INVALIDCALL;
  s->AddRef();
  *surface = s;
  return D3D_OK;
}

HRESULT GLTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked == nullptr || level >= levels_ || IsRenderTarget() || locks_[level].locked) return D3DERR_INVALIDCALL;
  const UINT w = Width(level), h = Height(level);
  RECT r = rect != nullptr ? *rect : RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  if (!RectInside(r, w, h)) return D3DERR_INVALIDCALL;
  const std::size_t pitch = FormatPitch(*info_, w);
  std::size_t offset = 0;
  if (info_->compressed) {
    // Whole blocks only: the edges sit on multiples of 4 or on the level's edge.
    auto aligned = [](LONG v, UINT edge) { return v % 4 == 0 || static_cast<UINT>(v) == edge; };
    if (!aligned(r.left, w) || !aligned(r.top, h) || !aligned(r.right, w) || !aligned(r.bottom, h))
      return D3DERR_INVALIDCALL;
    offset = static_cast<std::size_t>(r.top / 4) * pitch + static_cast<std::size_t>(r.left / 4) * info_->blockBytes;
  } else {
    offset = static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * info_->bytesPerPixel;
  }
  locks_[level] = LockState{true, (flags & D3DLOCK_READONLY) != 0, r};
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = levelData_[level].data() + offset;
  return D3D_OK;
}

HRESULT GLTexture::UnlockRect(UINT level) {
  if (level >= levels_ || !locks_[level].locked) return D3DERR_INVALIDCALL;
  const LockState lock = locks_[level];
  locks_[level] = LockState{};
  if (!lock.readOnly && texture_ != 0) Upload(level, lock.rect);
  return D3D_OK;
}

void GLTexture::WriteLevel(UINT level, const std::uint8_t* data, std::size_t bytes) {
  if (level >= levels_ || IsRenderTarget()) return;
  std::vector<std::uint8_t>& copy = levelData_[level];
  std::memcpy(copy.data(), data, std::min(bytes, copy.size()));
  if (texture_ != 0) Upload(level, RECT{0, 0, static_cast<LONG>(Width(level)), static_cast<LONG>(Height(level))});
}

void GLTexture::Upload(UINT level, const RECT& rect) {
  const std::vector<std::uint8_t>& data = levelData_[level];
  const UINT w = Width(level), h = Height(level);
  const std::size_t pitch = FormatPitch(*info_, w);
  Device()->TouchTextureUnit();
  gl.BindTexture(GL_TEXTURE_2D, texture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (info_->compressed) {
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.CompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                               static_cast<GLsizei>(h), info_->internalFormat, static_cast<GLsizei>(data.size()),
                               data.data());
    return;
  }
  const UINT rw = static_cast<UINT>(rect.right - rect.left), rh = static_cast<UINT>(rect.bottom - rect.top);
  if (info_->convertToBgra) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(rw) * rh);
    for (UINT y = 0; y < rh; ++y) {
      const std::uint8_t* row = data.data() + static_cast<std::size_t>(rect.top + y) * pitch +
                                static_cast<std::size_t>(rect.left) * info_->bytesPerPixel;
      DecodeRowToArgb(info_->format, row, argb.data() + static_cast<std::size_t>(y) * rw, rw);
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, static_cast<GLsizei>(rw),
                     static_cast<GLsizei>(rh), GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    return;
  }
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(w));
  const std::uint8_t* start =
      data.data() + static_cast<std::size_t>(rect.top) * pitch + static_cast<std::size_t>(rect.left) * info_->bytesPerPixel;
  gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, static_cast<GLsizei>(rw),
                   static_cast<GLsizei>(rh), info_->uploadFormat, info_->uploadType, start);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
