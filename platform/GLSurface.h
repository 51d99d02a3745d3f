#pragma once
// A surface: a level of a texture (sharing the texture's reference count), a colour target
// of its own (the back buffer, CreateRenderTarget), a depth-stencil buffer, or an image in
// memory (CreateOffscreenPlainSurface). Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/GLFormats.h"
#include "platform/GLResource.h"

class GLTexture;

class GLSurface final : public IDirect3DSurface9, public GLResource {
 public:
  enum class Kind { TextureLevel, ColourTarget, DepthStencil, Memory };

  static GLSurface* MakeLevel(GLTexture* texture, UINT level);
  // ownedByDevice: the back buffer and the automatic depth buffer, deleted by the device.
  static HRESULT CreateColourTarget(GLDevice* device, UINT width, UINT height, D3DFORMAT format, bool lockable,
                                    bool ownedByDevice, GLSurface** surface);
  static HRESULT CreateDepthStencil(GLDevice* device, UINT width, UINT height, D3DFORMAT format, bool ownedByDevice,
                                    GLSurface** surface);
  static HRESULT CreateMemory(GLDevice* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                              GLSurface** surface);

  // IDirect3DResource9: a texture's level counts on its texture.
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  // For the device.
  Kind GetKind() const { return kind_; }
  const GLFormatInfo& Info() const { return *info_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  UINT LevelIndex() const { return level_; }
  GLTexture* Container() const { return texture_; }
  // The GL texture holding the image (levels and colour targets), else 0.
  GLuint ColourTexture() const;
  GLuint Renderbuffer() const { return renderbuffer_; }
  // A colour image GL can draw into and read from.
  bool IsDrawable() const;
  bool IsReadable() const;
  // Memory images (Memory kind, system-memory texture levels): rows of Pitch() bytes.
  std::uint8_t* MemoryData();
  UINT Pitch() const;
  void AddSurfaceBinding();
  void ReleaseSurfaceBinding();
  // Deletes a device-owned surface.
  void DestroyOwned();

 private:
  GLSurface(GLDevice* device, D3DPOOL pool, bool ownedByDevice) : GLResource(device, pool, ownedByDevice) {}
  ~GLSurface() override;
  friend class GLTexture;

  Kind kind_ = Kind::Memory;
  const GLFormatInfo* info_ = nullptr;
  UINT width_ = 0, height_ = 0;
  DWORD usage_ = 0;
  bool lockable_ = false;
  GLTexture* texture_ = nullptr;  // TextureLevel
  UINT level_ = 0;
  GLuint colour_ = 0;        // ColourTarget
  GLuint renderbuffer_ = 0;  // DepthStencil
  std::vector<std::uint8_t> memory_;  // Memory, and the lock copy of colour targets
  bool locked_ = false;
  bool lockReadOnly_ = false;
  RECT lockRect_{};
};
