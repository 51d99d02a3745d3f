/*
 * Keeps a half-size render target and fills it in three ways: drawing directly between BeginScene
 * and EndScene, drawing to a scratch target that EndCaptureScene copies over, or copying the back
 * buffer. Both drawing ways go through BeginOn, which clears the target and marks the frame
 * counter, and through EndScene, which restores the counter. Init must run first. OnLostDevice
 * drops the surfaces and the drawing helper, and OnResetDevice builds the main ones again, while
 * the scratch surface waits for its next use.
 */
#include "render/BackBufferTexture.h"

#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "platform/D3DX9Tex.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

CBackBufferTexture::~CBackBufferTexture() noexcept(false) {
  if (m_pScratchSurface != nullptr) m_pScratchSurface->Release();
  m_pScratchSurface = nullptr;
  delete m_pScratch;
  m_pScratch = nullptr;
  if (m_pRenderToSurface != nullptr) m_pRenderToSurface->Release();
  m_pRenderToSurface = nullptr;
  delete m_pTexture;
  m_pTexture = nullptr;
  // The surface carries its own reference from GetSurfaceLevel, so it can still be released after
  // its texture entry is deleted.
  if (m_pSurface != nullptr) m_pSurface->Release();
  m_pSurface = nullptr;
}

void CBackBufferTexture::Init() {
  // A second call would overwrite the texture pointer and lose the first texture.
  if (m_pTexture != nullptr) throw CGameException("Нельзя дважды инициализировать CBackBufferTexture", nullptr, 0);
  // Integer division drops an odd pixel: 1366 x 768 gives 683 x 384, and a width of 1365 gives
  // 682. The drawing helper and the scratch texture use the same expressions, so the sizes agree.
  m_pTexture = new CTexture(static_cast<UINT>(g_nScreenWidth / 2), static_cast<UINT>(g_nScreenHeight / 2), 1,
                            D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  CreateTarget();
}

void CBackBufferTexture::CreateTarget() {
  IDirect3DTexture9* texture = m_pTexture != nullptr ? m_pTexture->GetD3DTexture() : nullptr;
  if (texture == nullptr || g_pD3DDevice == nullptr)
    THROW_GAME_EXCEPTION("The back-buffer texture has no texture to draw into");
  const HRESULT surfaceResult = texture->GetSurfaceLevel(0, &m_pSurface);
  if (FAILED(surfaceResult))
    THROW_GAME_EXCEPTION(std::string("No surface of the back-buffer texture: ") + DXGetErrorString9(surfaceResult));
  const auto depthFormat = static_cast<D3DFORMAT>(CSingleton<CConfig>::Instance()->m_dwDepthFormat);
  const HRESULT hr = D3DXCreateRenderToSurface(g_pD3DDevice, static_cast<UINT>(g_nScreenWidth / 2),
                                               static_cast<UINT>(g_nScreenHeight / 2), D3DFMT_A8R8G8B8, TRUE,
                                               depthFormat, &m_pRenderToSurface);
  if (FAILED(hr)) {
    // Gives back the surface taken above, so a failed call leaves neither a surface nor a helper
    // behind.
    ReleaseTarget();
    THROW_GAME_EXCEPTION(std::string("Cannot draw into the back-buffer texture: ") + DXGetErrorString9(hr));
  }
}

void CBackBufferTexture::ReleaseTarget() {
  // Only the scratch surface goes; the m_pScratch entry stays, and CreateScratch asks it for a new
  // surface at the next capture. Default-pool surfaces must be released before a Direct3D 9 device
  // can be reset.
  if (m_pScratchSurface != nullptr) m_pScratchSurface->Release();
  m_pScratchSurface = nullptr;
  if (m_pSurface != nullptr) m_pSurface->Release();
  m_pSurface = nullptr;
  if (m_pRenderToSurface != nullptr) m_pRenderToSurface->Release();
  m_pRenderToSurface = nullptr;
}

void CBackBufferTexture::BeginScene() { BeginOn(m_pSurface); }

void CBackBufferTexture::BeginOn(IDirect3DSurface9* surface) {
  // Between a device loss and the reset there is nothing to draw into.
  const HRESULT hr = m_pRenderToSurface != nullptr && surface != nullptr
                         ? m_pRenderToSurface->BeginScene(surface, nullptr)
                         : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    throw CGameException(std::string("Ошибка при begin Render to surface в CBackBufferTexture: '") +
                             DXGetErrorString9(hr),
                         "BackBufferTexture", 136);
  }
  // The clear colour is transparent black: a picture that leaves parts undrawn shows
  // whatever lies under it there.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000u, 1.0f, 0);
  if (s_pFrameCounter != nullptr) {
    // There is one slot for the saved number, so passes must not nest: a second begin before
    // EndScene would save the marker -1 and lose the real frame.
    m_nSavedFrame = static_cast<int>(*s_pFrameCounter);
    *s_pFrameCounter = static_cast<std::uint32_t>(-1);
  }
}

bool CBackBufferTexture::CreateScratch() {
  // The surface doubles as the ready flag: after a device loss it is null, and the steps below run
  // again with the existing texture entry.
  if (m_pScratchSurface != nullptr) return true;
  if (m_pTexture == nullptr || g_pD3DDevice == nullptr) return false;
  if (m_pScratch == nullptr)
    m_pScratch = new CTexture(static_cast<UINT>(g_nScreenWidth / 2), static_cast<UINT>(g_nScreenHeight / 2), 1,
                              D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DTexture9* texture = m_pScratch->GetD3DTexture();
  return texture != nullptr && SUCCEEDED(texture->GetSurfaceLevel(0, &m_pScratchSurface)) &&
         m_pScratchSurface != nullptr;
}

void CBackBufferTexture::BeginCaptureScene() {
  // Without a scratch target BeginOn refuses as BeginScene does after a device loss.
  BeginOn(m_pRenderToSurface != nullptr && CreateScratch() ? m_pScratchSurface : nullptr);
}

void CBackBufferTexture::EndCaptureScene() {
  // The pass has to end before the copy, because the scratch surface is still the render target
  // until then.
  EndScene();
  if (m_pScratchSurface == nullptr || m_pSurface == nullptr || g_pD3DDevice == nullptr) return;
  // Both surfaces have the same size and format, so the copy needs no filter.
  const HRESULT hr = g_pD3DDevice->StretchRect(m_pScratchSurface, nullptr, m_pSurface, nullptr, D3DTEXF_NONE);
  if (FAILED(hr))
    THROW_GAME_EXCEPTION(std::string("Cannot copy the capture into the back-buffer texture: ") + DXGetErrorString9(hr));
}

void CBackBufferTexture::EndScene() {
  // The counter is restored even when the helper is gone, so the marker does not outlive the pass.
  if (s_pFrameCounter != nullptr) *s_pFrameCounter = static_cast<std::uint32_t>(m_nSavedFrame);
  if (m_pRenderToSurface != nullptr) m_pRenderToSurface->EndScene(D3DX_FILTER_NONE);
}

void CBackBufferTexture::CaptureBackBuffer() {
  if (m_pSurface == nullptr || g_pD3DDevice == nullptr) return;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || back == nullptr) return;
  // Source and target sizes differ, for example 1024 x 768 into 512 x 384, so D3DX scales with its
  // default filter. On the early returns above, the texture keeps its earlier picture.
  D3DXLoadSurfaceFromSurface(m_pSurface, nullptr, nullptr, back, nullptr, nullptr, D3DX_DEFAULT, 0);
  back->Release();
}

void CBackBufferTexture::OnLostDevice() { ReleaseTarget(); }

void CBackBufferTexture::OnResetDevice() {
  // A non-null helper means that nothing was released, and a null texture that Init has not run;
  // in both cases there is nothing to rebuild.
  if (m_pRenderToSurface == nullptr && m_pTexture != nullptr) CreateTarget();
}
