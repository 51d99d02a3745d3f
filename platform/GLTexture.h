#pragma once
// A texture: a GL texture with every level, plus a copy of each level in memory that locks
// map (changes reach GL at UnlockRect). System-memory textures have only the copy; render
// targets have only the GL texture. Platform-internal.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/GLFormats.h"
#include "platform/GLResource.h"

class GLSurface;

class GLTexture final : public IDirect3DTexture9, public GLResource {
 public:
  static HRESULT Create(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, GLTexture** texture);

  // IDirect3DResource9
  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  // IDirect3DBaseTexture9, IDirect3DTexture9
  DWORD GetLevelCount() override { return levels_; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  // For the device.
  GLuint Name() const { return texture_; }
  bool InMemoryOnly() const { return texture_ == 0; }
  bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
  const GLFormatInfo& Info() const { return *info_; }
  D3DFORMAT Format() const { return info_->format; }
  UINT Width(UINT level = 0) const { return LevelSize(width_, level); }
  UINT Height(UINT level = 0) const { return LevelSize(height_, level); }
  // The memory copy of a level (empty for render targets).
  const std::vector<std::uint8_t>& LevelData(UINT level) const { return levelData_[level]; }
  // Replaces a whole level's memory copy and uploads it.
  void WriteLevel(UINT level, const std::uint8_t* data, std::size_t bytes);
  GLSurface* Level(UINT level);

 private:
  GLTexture(GLDevice* device, D3DPOOL pool) : GLResource(device, pool, false) {}
  ~GLTexture() override;
  void Upload(UINT level, const RECT& rect);

  UINT width_ = 0, height_ = 0, levels_ = 0;
  DWORD usage_ = 0;
  const GLFormatInfo* info_ = nullptr;
  GLuint texture_ = 0;
  std::vector<std::vector<std::uint8_t>> levelData_;
  std::vector<GLSurface*> surfaces_;
  struct LockState {
    bool locked = false;
    bool readOnly = false;
    RECT rect{};
  };
  std::vector<LockState> locks_;
};
