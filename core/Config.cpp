#include "core/Config.h"

#include "core/Console.h"
#include "platform/D3D9.h"
#include "platform/Window.h"

int g_nScreenWidth = 0;
int g_nScreenHeight = 0;
float g_fScreenWidth = 0.0f;
float g_fScreenHeight = 0.0f;
unsigned g_nDisplayWidth = 0;
unsigned g_nDisplayHeight = 0;
float g_fDisplayWidth = 0.0f;
float g_fDisplayHeight = 0.0f;

namespace {

// Asks the adapter for the formats and capabilities; conservative answers without one.
void ProbeAdapter(IDirect3D9* d3d, ST_GRAPHIC_SETTINGS& s) {
  if (d3d == nullptr) {
    // Nothing can be asked: formats every adapter has, no optional capabilities.
    s.m_dwBackBufferFormat = D3DFMT_X8R8G8B8;
    s.m_bDxtSupported = 0;
    s.m_dwDepthFormat = D3DFMT_D24S8;
    s.m_bNonSquareTextures = 0;
    s.m_bTweening = 0;
    return;
  }
  s.m_dwBackBufferFormat = SUCCEEDED(d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                          D3DFMT_A8R8G8B8, s.m_bFullScreen))
                               ? D3DFMT_A8R8G8B8
                               : D3DFMT_X8R8G8B8;

  s.m_bDxtSupported = 1;
  for (D3DFORMAT dxt : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    if (FAILED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                      static_cast<D3DFORMAT>(s.m_dwBackBufferFormat), 0, D3DRTYPE_TEXTURE, dxt))) {
      s.m_bDxtSupported = 0;
      break;
    }
  }

  // The first depth format that passes; D24S8 when none does.
  s.m_dwDepthFormat = D3DFMT_D24S8;
  for (D3DFORMAT depth : {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}) {
    if (SUCCEEDED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, depth))) {
      s.m_dwDepthFormat = depth;
      break;
    }
  }

  D3DCAPS9 caps{};
  if (SUCCEEDED(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
    s.m_bNonSquareTextures = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0 ? 1 : 0;
    s.m_bTweening = (caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING) != 0 ? 1 : 0;
  } else {
    s.m_bNonSquareTextures = 0;
    s.m_bTweening = 0;
  }
}

// The defaults of a new record; the adapter is created and asked only when one of the
// fields wanted depends on it.
ST_GRAPHIC_SETTINGS DefaultsFor(GraphicFieldMask fields) {
  ST_GRAPHIC_SETTINGS defaults;
  if ((fields & ADAPTER_GRAPHIC_FIELDS) == 0) return defaults;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ProbeAdapter(d3d, defaults);
  if (d3d != nullptr) d3d->Release();
  return defaults;
}

}  // namespace

void CConfig::Load(const std::string& name) {
  m_sName = name;
  m_sExeDir = CSingleton<CConsole>::Instance()->m_sExeDir;
  const std::string path = GetSettingsPath();

  // A missing file, or one of another size, gets a whole new record. In a record of the
  // right size each field out of its range takes its default alone (the two screen sides
  // together): the gamma keys, for one, can push the gamma out of range, and the player's
  // resolution and volumes stay.
  const GraphicFieldMask repaired = ReadFile(path) ? OutOfRangeFields() : ALL_GRAPHIC_FIELDS;
  if (repaired != 0) {
    TakeFields(repaired, DefaultsFor(repaired));
    WriteFile(path);
  }
  SetScreenGlobals();
  ComputeWindowPos(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void CConfig::ProbeDefaults(IDirect3D9* d3d) {
  static_cast<ST_GRAPHIC_SETTINGS&>(*this) = ST_GRAPHIC_SETTINGS{};
  ProbeAdapter(d3d, *this);
}

void CConfig::ComputeWindowPos(int screenWidth, int screenHeight) {
  if (m_bFullScreen) {
    m_nWindowX = 0;
    m_nWindowY = 0;
    return;
  }
  m_nWindowX = (screenWidth - static_cast<int>(m_nWidth)) / 2;
  m_nWindowY = (screenHeight - static_cast<int>(m_nHeight)) / 2;
}

void CConfig::QueryDisplayMode(unsigned width, unsigned height) {
  m_nDisplayWidth = width;
  m_nDisplayHeight = height;
  g_nDisplayWidth = width;
  g_nDisplayHeight = height;
  g_fDisplayWidth = static_cast<float>(width);
  g_fDisplayHeight = static_cast<float>(height);
}

void CConfig::SetScreenGlobals() const {
  g_nScreenWidth = static_cast<int>(m_nWidth);
  g_nScreenHeight = static_cast<int>(m_nHeight);
  g_fScreenWidth = static_cast<float>(m_nWidth);
  g_fScreenHeight = static_cast<float>(m_nHeight);
}
