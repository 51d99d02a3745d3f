/*
 * Serves a video as a texture: the constructor loads and opens it, and GetD3DTexture seeks and
 * decodes only when the requested frame differs from the last one.
 */
#include "render/AviTexture.h"

#include "core/GameFile.h"
#include "render/RenderDevice.h"

CAviTexture::CAviTexture(const std::string& name) : CTextureNode(name) {
  m_BinkFile.Init(g_pD3DDevice);
  CGameFile file(name, true);
  m_BinkFile.OpenMemory(file, file.GetSize(), 0);
  // A video of 100 frames starts with 101 here, so the first request for any frame from 0 to 99
  // decodes.
  m_nLastFrame = static_cast<int>(m_BinkFile.GetFrameCount()) + 1;  // no frame has that number
  m_bOpen = true;
}

CAviTexture::~CAviTexture() noexcept(false) { m_BinkFile.Close(); }

IDirect3DTexture9* CAviTexture::GetD3DTexture(int frame) {
  if (frame != m_nLastFrame) {
    m_nLastFrame = frame;
    m_BinkFile.GotoFrame(static_cast<unsigned>(frame < 0 ? 0 : frame));
    m_BinkFile.DecodeFrame();
  }
  return m_BinkFile.GetTexture();
}

bool CAviTexture::GetVideoInfo(unsigned* frames, unsigned* framesPerSecond) {
  *frames = m_BinkFile.GetFrameCount();
  *framesPerSecond = m_BinkFile.GetFrameRate();
  return true;
}
