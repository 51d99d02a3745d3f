#pragma once
// A texture cache entry: one Direct3D texture, loaded from a file (DDS through the engine's
// own reader, other images through D3DX) or created empty (render targets, scratch
// textures). It releases its default-pool texture when the device is lost and loads or
// creates it again at reset.
#include <string>

#include "core/UpdateObject.h"
#include "render/BaseNode.h"
#include "render/RenderDevice.h"

class CTextureNode : public CBaseNode, public CUpdateObject {
 public:
  // From a file; flags is the keep-full-size switch (no mip levels dropped by the DDS reader).
  CTextureNode(const std::string& name, int flags);
  // Empty, unshared.
  CTextureNode(const std::string& name, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
               D3DPOOL pool);
  ~CTextureNode() noexcept(false) override;

  // Releases a default-pool texture.
  void OnLostDevice() override;
  // A file entry loads again; an empty default-pool entry is created again, empty.
  void OnResetDevice() override;
  // Plain entries ignore the frame.
  virtual IDirect3DTexture9* GetD3DTexture(int frame);
  // The image's full size (also when the DDS reader dropped top levels).
  virtual unsigned GetWidth() { return m_nWidth; }
  virtual unsigned GetHeight() { return m_nHeight; }
  // Video entries (they derive from this class) give their frame count and rate; plain
  // entries are not videos.
  virtual bool GetVideoInfo(unsigned* /*frames*/, unsigned* /*framesPerSecond*/) { return false; }

  void LoadFile();
  void LoadDds();
  void LoadImage();
  void Create();

  // The texture-quality setting is read at the reader's first call and kept; this makes the
  // next call read it again (tests, and a restart of the engine).
  static void ForgetTextureQuality() { s_bQualityRead = false; }

  IDirect3DTexture9* m_pTexture = nullptr;
  BYTE m_bKeepFullSize = 0;
  bool m_bFromFile = false;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  unsigned m_nLevels = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  DWORD m_dwUsage = 0;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;

 protected:
  // An entry whose texture the derived class keeps itself (video entries); the entry and its
  // update-object part both carry the name.
  explicit CTextureNode(const std::string& name) : CBaseNode(name), CUpdateObject(name) {}

 private:
  void ReleaseTexture();

  static inline bool s_bQualityRead = false;
  static inline unsigned s_nQuality = 1;
};
