#pragma once
// The texture-cache entry of a video texture name ("<...>.bik"): the video is read whole
// from the archives when the entry is made and stays open while handles use it. Asked for a
// frame, it decodes exactly that frame (once: asking again for the same frame reuses it).
#include <string>

#include "render/BinkFile.h"
#include "render/TextureNode.h"

class CAviTexture : public CTextureNode {
 public:
  explicit CAviTexture(const std::string& name);
  ~CAviTexture() noexcept(false) override;

  IDirect3DTexture9* GetD3DTexture(int frame) override;
  unsigned GetWidth() override { return m_BinkFile.GetWidth(); }
  unsigned GetHeight() override { return m_BinkFile.GetHeight(); }
  bool GetVideoInfo(unsigned* frames, unsigned* framesPerSecond) override;
  // The texture is in the managed pool: nothing to do around a reset.
  void OnLostDevice() override {}
  void OnResetDevice() override {}

  bool m_bOpen = false;
  int m_nLastFrame = 0;
  NBinkFile::CBinkFile m_BinkFile;
};
