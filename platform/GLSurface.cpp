#include "platform/GLSurface.h"
#include "platform/DeviceHandOut.h"

#include "platform/GLDevice.h"
#include "platform/GLTexture.h"
#include "platform/PixelConvert.h"

GLSurface* GLSurface::MakeLevel(GLTexture* texture, UINT level) {
  auto* s = new GLSurface(texture->Device(), texture->Pool(), true);
  s->kind_ = Kind::TextureLevel;
  s->texture_ = texture;
  s->level_ = level;
  s->info_ = &texture->Info();
  s->width_ = texture->Width(level);
  s->height_ = texture->Height(level);
  s->usage_ = texture->IsRenderTarget() ? D3DUSAGE_RENDERTARGET : 0;
  return s;
}

HRESULT GLSurface::CreateColourTarget(GLDevice* device, UINT width, UINT height, D3DFORMAT format, bool lockable,
                                      bool ownedByDevice, GLSurface** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const GLFormatInfo* info = FindGLFormat(format);
  if (info == nullptr || !info->renderTarget) return D3DERR_NOTAVAILABLE;
  if (width == 0 || height == 0 || (gl.maxTextureSize > 0 && (width > static_cast<UINT>(gl.maxTextureSize) ||
                                                               height > static_cast<UINT>(gl.maxTextureSize))))
    return D3DERR_INVALIDCALL;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  auto* s = new GLSurface(device, D3DPOOL_DEFAULT, ownedByDevice);
  s->kind_ = Kind::ColourTarget;
  s->info_ = info;
  s->width_ = width;
  s->height_ = height;
  s->usage_ = D3DUSAGE_RENDERTARGET;
  s->lockable_ = lockable;
  device->TouchTextureUnit();
  gl.GenTextures(1, &s->colour_);
  gl.BindTexture(GL_TEXTURE_2D, s->colour_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->internalFormat), static_cast<GLsizei>(width),
                static_cast<GLsizei>(height), 0, info->uploadFormat, info->uploadType, nullptr);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) {
    s->Destroy();
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  }
  s->AddRefPublic();
  *surface = s;
  return D3D_OK;
}

HRESULT GLSurface::CreateDepthStencil(GLDevice* device, UINT width, UINT height, D3DFORMAT format,
                                      bool ownedByDevice, GLSurface** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const GLFormatInfo* info = FindGLFormat(format);
  if (info == nullptr || !info->depth) return D3DERR_NOTAVAILABLE;
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  auto* s = new GLSurface(device, D3DPOOL_DEFAULT, ownedByDevice);
  s->kind_ = Kind::DepthStencil;
  s->info_ = info;
  s->width_ = width;
  s->height_ = height;
  s->usage_ = D3DUSAGE_DEPTHSTENCIL;
  gl.GenRenderbuffers(1, &s->renderbuffer_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, info->internalFormat, static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) {
    s->Destroy();
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  }
  s->AddRefPublic();
  *surface = s;
  return D3D_OK;
}

HRESULT GLSurface::CreateMemory(GLDevice* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                GLSurface** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  const GLFormatInfo* info = FindGLFormat(format);
  if (info == nullptr || info->depth || width == 0 || height == 0 || width > 16384 || height > 16384)
    return D3DERR_INVALIDCALL;
  if (FormatLevelBytes(*info, width, height) > kMaxImageBytes) return E_OUTOFMEMORY;
  auto* s = new GLSurface(device, pool, false);
  s->kind_ = Kind::Memory;
  s->info_ = info;
  s->width_ = width;
  s->height_ = height;
  s->memory_.assign(FormatLevelBytes(*info, width, height), 0);
  s->AddRefPublic();
  *surface = s;
  return D3D_OK;
}

GLSurface::~GLSurface() {
  if (colour_ != 0) {
    Device()->ForgetTexture(colour_);
    gl.DeleteTextures(1, &colour_);
  }
  if (renderbuffer_ != 0) {
    Device()->ForgetRenderbuffer(renderbuffer_);
    gl.DeleteRenderbuffers(1, &renderbuffer_);
  }
}

ULONG GLSurface::AddRef() { return kind_ == Kind::TextureLevel ? texture_->AddRefPublic() : AddRefPublic(); }
ULONG GLSurface::Release() { return kind_ == Kind::TextureLevel ? texture_->ReleasePublic() : ReleasePublic(); }

void GLSurface::AddSurfaceBinding() {
  if (kind_ == Kind::TextureLevel)
    texture_->AddBinding();
  else
    AddBinding();
}

void GLSurface::ReleaseSurfaceBinding() {
  if (kind_ == Kind::TextureLevel)
    texture_->ReleaseBinding();
  else
    ReleaseBinding();
}

void GLSurface::DestroyOwned() { Destroy(); }

HRESULT GLSurface::GetDevice(IDirect3DDevice9** device) {
  return HandOutDevice(Device(), device);
}

HRESULT GLSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{info_->format, D3DRTYPE_SURFACE, usage_, Pool(), D3DMULTISAMPLE_NONE, 0, width_, height_};
  return D3D_OK;
}

GLuint GLSurface::ColourTexture() const {
  if (kind_ == Kind::TextureLevel) return texture_->Name();
  return colour_;
}

bool GLSurface::IsDrawable() const {
  if (kind_ == Kind::ColourTarget) return true;
  return kind_ == Kind::TextureLevel && texture_->IsRenderTarget();
}

bool GLSurface::IsReadable() const {
  // GL reads through a framebuffer, which takes formats that can be drawn into.
  return IsDrawable() || (kind_ == Kind::TextureLevel && !texture_->InMemoryOnly() && info_->renderTarget);
}

std::uint8_t* GLSurface::MemoryData() {
  if (kind_ == Kind::Memory) return memory_.data();
  if (kind_ == Kind::TextureLevel && !texture_->IsRenderTarget())
    return const_cast<std::uint8_t*>(texture_->LevelData(level_).data());
  return nullptr;
}

// Surfaces are at most 16384 (or GL's texture size limit) wide: the pitch fits a UINT.
UINT GLSurface::Pitch() const { return static_cast<UINT>(FormatPitch(*info_, width_)); }

HRESULT GLSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked == nullptr) return D3DERR_INVALIDCALL;
  switch (kind_) {
    case Kind::TextureLevel:
      return texture_->LockRect(level_, locked, rect, flags);
    case Kind::DepthStencil:
      return D3DERR_INVALIDCALL;
    case Kind::Memory: {
      if (locked_) return D3DERR_INVALIDCALL;
      const RECT r = rect != nullptr ? *rect : RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
      if (!RectInside(r, width_, height_)) return D3DERR_INVALIDCALL;
      if (info_->compressed && (r.left % 4 != 0 || r.top % 4 != 0)) return D3DERR_INVALIDCALL;
      const UINT pitch = Pitch();
      const std::size_t offset =
          info_->compressed
              ? static_cast<std::size_t>(r.top / 4) * pitch + static_cast<std::size_t>(r.left / 4) * info_->blockBytes
              : static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * info_->bytesPerPixel;
      locked_ = true;
      locked->Pitch = static_cast<INT>(pitch);
      locked->pBits = memory_.data() + offset;
      return D3D_OK;
    }
    case Kind::ColourTarget: {
      if (!lockable_ || locked_) return D3DERR_INVALIDCALL;
      const RECT r = rect != nullptr ? *rect : RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
      if (!RectInside(r, width_, height_)) return D3DERR_INVALIDCALL;
      const UINT pitch = static_cast<UINT>(r.right - r.left) * info_->bytesPerPixel;
      memory_.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(r.bottom - r.top), 0);
      if (!Device()->ReadSurface(this, r, info_->format, memory_.data(), pitch)) return D3DERR_INVALIDCALL;
      locked_ = true;
      lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
      lockRect_ = r;
      locked->Pitch = static_cast<INT>(pitch);
      locked->pBits = memory_.data();
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

HRESULT GLSurface::UnlockRect() {
  switch (kind_) {
    case Kind::TextureLevel:
      return texture_->UnlockRect(level_);
    case Kind::DepthStencil:
      return D3DERR_INVALIDCALL;
    case Kind::Memory:
      if (!locked_) return D3DERR_INVALIDCALL;
      locked_ = false;
      return D3D_OK;
    case Kind::ColourTarget: {
      if (!locked_) return D3DERR_INVALIDCALL;
      locked_ = false;
      if (!lockReadOnly_) {
        const UINT pitch = static_cast<UINT>(lockRect_.right - lockRect_.left) * info_->bytesPerPixel;
        Device()->WriteSurface(this, lockRect_, memory_.data(), pitch);
      }
      memory_.clear();
      memory_.shrink_to_fit();
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}
