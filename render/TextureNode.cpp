/*
 * Owns one Direct3D texture and can make it again after a device reset. An entry comes either from
 * a file, which is read again on reset, or from stored creation parameters, which Create uses both
 * the first time and later. Each of these paths releases the old texture before making a new one,
 * and a creation that leaves no texture ends in an exception.
 */
#include "render/TextureNode.h"

#include "core/Config.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/D3DX9Tex.h"
#include "render/TextureName.h"

namespace {

// A power of two has a single bit set, so 64 & 63 is 0, while 96 & 95 is 64. Zero would pass the
// bit test and is excluded by itself.
bool IsPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// A creation that failed without a resource: the engine's check lets it pass, so the
// caller names what is missing instead of going on with nothing.
[[noreturn]] void ThrowNotCreated(const std::string& what, const std::string& name, HRESULT hr) {
  THROW_GAME_EXCEPTION("Cannot create " + what + " '" + name + "': " + DXGetErrorString9(hr));
}

}  // namespace

CTextureNode::CTextureNode(const std::string& name, int flags) : CBaseNode(name), CUpdateObject(std::string()) {
  m_bKeepFullSize = static_cast<BYTE>(flags);
  m_bFromFile = true;
  LoadFile();
}

CTextureNode::CTextureNode(const std::string& name, UINT width, UINT height, UINT levels, DWORD usage,
                           D3DFORMAT format, D3DPOOL pool)
    : CBaseNode(name), CUpdateObject(name) {
  m_nWidth = width;
  m_nHeight = height;
  m_nLevels = levels;
  m_dwUsage = usage;
  m_Format = format;
  m_Pool = pool;
  Create();
  m_bFromFile = false;
}

CTextureNode::~CTextureNode() noexcept(false) { ReleaseTexture(); }

void CTextureNode::ReleaseTexture() {
  if (m_pTexture != nullptr) m_pTexture->Release();
  // Clearing the pointer lets this run twice in a row, as it does when a lost device is followed
  // by a reload.
  m_pTexture = nullptr;
}

void CTextureNode::OnLostDevice() {
  // Direct3D 9 refuses to reset a device while resources of the default pool exist; managed ones
  // survive the reset.
  if (m_Pool == D3DPOOL_DEFAULT) ReleaseTexture();
}

void CTextureNode::OnResetDevice() {
  // File entries are loaded again whatever their pool, which brings their pixels back. An entry
  // made by Create returns with undefined contents, and its user has to fill it again.
  if (m_bFromFile) {
    LoadFile();
  } else if (m_Pool == D3DPOOL_DEFAULT) {
    Create();
  }
}

IDirect3DTexture9* CTextureNode::GetD3DTexture(int /*frame*/) { return m_pTexture; }

void CTextureNode::LoadFile() {
  if (TextureNameEndsWith(m_sNodeName, "dds")) {
    LoadDds();
  } else {
    LoadImage();
  }
}

void CTextureNode::LoadImage() {
  ReleaseTexture();
  CGameFile file(m_sNodeName, false);
  if (!file.IsOpen()) throw CGameException("Невозможно открыть файл - '" + m_sNodeName + "'", "TextureNode", 250);
  const void* data = file.GetData();
  const UINT size = file.GetSize();

  D3DXIMAGE_INFO info{};
  const HRESULT infoResult = D3DXGetImageInfoFromFileInMemory(data, size, &info);
  if (FAILED(infoResult))
    THROW_GAME_EXCEPTION("Bad image file '" + m_sNodeName + "': " + DXGetErrorString9(infoResult));
  m_nWidth = info.Width;
  m_nHeight = info.Height;
  m_Format = info.Format;
  m_nLevels = 1;
  m_dwUsage = 0;
  m_Pool = D3DPOOL_DEFAULT;

  const bool powerOfTwo = IsPowerOfTwo(m_nWidth) && IsPowerOfTwo(m_nHeight);
  // Despite the setting's name, the test is about powers of two: 640 x 480 takes this path when
  // the setting is on, while 256 x 64 goes to the D3DX call below, which may adjust the size to
  // what the device supports.
  if (!powerOfTwo && CSingleton<CConfig>::Instance()->m_bNonSquareTextures != 0) {
    // Devices rarely offer 24-bit textures, so the 32-bit format without alpha is used; D3DX
    // converts the pixels when it fills the surface.
    if (m_Format == D3DFMT_R8G8B8) m_Format = D3DFMT_X8R8G8B8;
    HRESULT hr = g_pD3DDevice->CreateTexture(m_nWidth, m_nHeight, 1, 0, m_Format, D3DPOOL_DEFAULT, &m_pTexture,
                                             nullptr);
    CheckD3DResult(hr, "TextureNode", 283);
    if (hr != D3D_OK || m_pTexture == nullptr)
      throw CGameException(std::string("Ошибка создания текстуры : ") + DXGetErrorString9(hr), "TextureNode", 288);
    IDirect3DSurface9* surface = nullptr;
    hr = m_pTexture->GetSurfaceLevel(0, &surface);
    if (SUCCEEDED(hr)) {
      hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data, size, nullptr, D3DX_DEFAULT, 0,
                                           nullptr);
      // GetSurfaceLevel added a reference, which has to be given back whether or not the pixels
      // were loaded.
      surface->Release();
    }
    if (FAILED(hr)) {
      // When this runs inside the constructor, a throw skips the destructor, so the texture must
      // be released by hand first.
      ReleaseTexture();
      ThrowNotCreated("texture", m_sNodeName, hr);
    }
    return;
  }
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(g_pD3DDevice, data, size, m_nWidth, m_nHeight, 1, 0,
                                                         m_Format, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                         nullptr, nullptr, &m_pTexture);
  CheckD3DResult(hr, "TextureNode", 269);
  if (FAILED(hr) || m_pTexture == nullptr) {
    m_pTexture = nullptr;
    ThrowNotCreated("texture", m_sNodeName, hr);
  }
}

void CTextureNode::Create() {
  ReleaseTexture();
  // Only the exact render target usage gets the fallback below; combined with other flags it is
  // created as an ordinary texture.
  if (m_dwUsage != D3DUSAGE_RENDERTARGET) {
    const HRESULT hr = g_pD3DDevice->CreateTexture(m_nWidth, m_nHeight, m_nLevels, m_dwUsage, m_Format, m_Pool,
                                                   &m_pTexture, nullptr);
    CheckD3DResult(hr, "TextureNode", 341);
    if (FAILED(hr) || m_pTexture == nullptr) {
      m_pTexture = nullptr;
      ThrowNotCreated("texture", m_sNodeName, hr);
    }
    return;
  }
  HRESULT hr = g_pD3DDevice->CreateTexture(m_nWidth, m_nHeight, m_nLevels, D3DUSAGE_RENDERTARGET, m_Format, m_Pool,
                                           &m_pTexture, nullptr);
  CheckD3DResult(hr, "TextureNode", 313);
  if (SUCCEEDED(hr) && m_pTexture != nullptr) return;
  m_pTexture = nullptr;
  // Second attempt, as a plain texture of the same size and format. m_dwUsage keeps the render
  // target value, so a creation after a device reset tries for a real render target first.
  hr = g_pD3DDevice->CreateTexture(m_nWidth, m_nHeight, m_nLevels, 0, m_Format, m_Pool, &m_pTexture, nullptr);
  CheckD3DResult(hr, "TextureNode", 327);
  if (SUCCEEDED(hr) && m_pTexture != nullptr) return;
  m_pTexture = nullptr;
  throw CGameException("Невозможно создать RenderTarget текстуру", "TextureNode", 332);
}
