#include "render/KeptPicture.h"

#include "core/Config.h"
#include "core/Singleton.h"
#include "render/BackBufferTexture.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace {

// The level-0 surface of a texture, held by the caller; null when there is none.
IDirect3DSurface9* SurfaceOf(CTexture* texture) {
  IDirect3DTexture9* d3d = texture != nullptr ? texture->GetD3DTexture() : nullptr;
  IDirect3DSurface9* surface = nullptr;
  if (d3d == nullptr || FAILED(d3d->GetSurfaceLevel(0, &surface))) return nullptr;
  return surface;
}

// Copies one surface onto the other whole; false when either is missing or the copy fails.
bool CopySurface(CTexture* from, CTexture* to) {
  IDirect3DSurface9* source = SurfaceOf(from);
  IDirect3DSurface9* target = SurfaceOf(to);
  const bool copied = source != nullptr && target != nullptr && g_pD3DDevice != nullptr &&
                      SUCCEEDED(g_pD3DDevice->StretchRect(source, nullptr, target, nullptr, D3DTEXF_NONE));
  if (source != nullptr) source->Release();
  if (target != nullptr) target->Release();
  return copied;
}

}  // namespace

CKeptPicture::CKeptPicture() = default;

CKeptPicture::~CKeptPicture() noexcept(false) = default;

bool CKeptPicture::Keep() {
  m_bKept = false;
  CBackBufferTexture* backdrop = CSingleton<CBackBufferTexture>::m_instance;
  if (backdrop == nullptr || backdrop->GetTexture() == nullptr || g_pD3DDevice == nullptr) return false;
  if (m_pCopy == nullptr)
    m_pCopy = std::make_unique<CTexture>(static_cast<UINT>(g_nScreenWidth / 2), static_cast<UINT>(g_nScreenHeight / 2),
                                         1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  m_bKept = CopySurface(backdrop->GetTexture(), m_pCopy.get());
  return m_bKept;
}

void CKeptPicture::PutBack() {
  if (!m_bKept) return;
  m_bKept = false;
  CBackBufferTexture* backdrop = CSingleton<CBackBufferTexture>::m_instance;
  if (backdrop != nullptr) CopySurface(m_pCopy.get(), backdrop->GetTexture());
}
