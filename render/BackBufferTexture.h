#pragma once
// A render target of half the screen's size holding a picture of the game for screens
// shown over it (menus, books, the cross-fade between scenes): drawn into between
// BeginScene and EndScene, or copied from the finished back buffer. The texture is an
// unshared default-pool entry of the texture cache, which releases it when the device is
// lost and creates it again, empty, at reset: a picture does not survive a reset.
#include <cstdint>

#include "core/Singleton.h"
#include "platform/D3DX9Core.h"

class CTexture;

class CBackBufferTexture : public CSingleton<CBackBufferTexture> {
 public:
  CBackBufferTexture() = default;
  // The drawing helper, the texture, then the surface.
  ~CBackBufferTexture() noexcept(false) override;

  // The texture (screen width / 2 x screen height / 2, A8R8G8B8), its surface and the
  // drawing helper with a depth buffer of the configured format. Once only.
  void Init();
  // Makes the surface the target and clears it (transparent black, depth 1, stencil 0);
  // the engine's frame counter reads -1 until EndScene, so that nothing takes what is drawn
  // here for a frame of its own. Throws when the surface cannot be drawn into.
  void BeginScene();
  // The frame counter back; the previous target back.
  void EndScene();
  // Like BeginScene and EndScene, for drawings that may show the texture itself (a screen
  // opened over a screen that shows it): the drawing goes to a scratch target of the same
  // size, and EndCaptureScene copies it into the texture, so that the texture is never
  // sampled while it is the target. The scratch target is made at the first use.
  void BeginCaptureScene();
  void EndCaptureScene();
  // Copies the back buffer into the texture, halved.
  void CaptureBackBuffer();
  // Releases the surface and the drawing helper.
  void OnLostDevice();
  // Makes them again (the texture cache has recreated the texture before).
  void OnResetDevice();

  CTexture* GetTexture() const { return m_pTexture; }
  IDirect3DSurface9* GetSurface() const { return m_pSurface; }

  // The engine's frame counter, set by the engine before Init; null leaves no counter to mark.
  static inline std::uint32_t* s_pFrameCounter = nullptr;

  CTexture* m_pTexture = nullptr;
  ID3DXRenderToSurface* m_pRenderToSurface = nullptr;
  IDirect3DSurface9* m_pSurface = nullptr;
  int m_nSavedFrame = 0;
  // The scratch target of the capture (same size and format as the texture).
  CTexture* m_pScratch = nullptr;
  IDirect3DSurface9* m_pScratchSurface = nullptr;

 private:
  // The drawing helper and the level-0 surface of the texture.
  void CreateTarget();
  void ReleaseTarget();
  // The scratch texture and its surface; false when there is no device to make them on.
  bool CreateScratch();
  // Begins a pass of the drawing helper on that surface (the BeginScene steps).
  void BeginOn(IDirect3DSurface9* surface);
};
