#pragma once
// The adapter query of the device layer: what the graphics adapter can do, asked before
// the window and the device exist (the settings' defaults depend on it).
#include "platform/DxErr.h"
#include "platform/WinTypes.h"

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

enum D3DDEVTYPE { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
enum D3DRESOURCETYPE {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_TEXTURE = 3,
  // Used by the device (platform/D3D9Device.h).
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
  D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
  D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
  D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
  D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
  // Texture, surface and index formats of the device (platform/D3D9Device.h).
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A2B10G10R10 = 31,
  D3DFMT_A8B8G8R8 = 32,
  D3DFMT_X8B8G8R8 = 33,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_V8U8 = 60,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr DWORD D3DVTXPCAPS_TWEENING = 0x00000040;

struct D3DCAPS9 {
  DWORD TextureCaps;
  DWORD VertexProcessingCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxUserClipPlanes;
};

// The device and its creation parameters: platform/D3D9Device.h.
class IDirect3DDevice9;
struct D3DPRESENT_PARAMETERS;
struct D3DDISPLAYMODE;

// The adapter object. Formats need no GL; S3TC support and the largest texture come from the
// device's context while a device lives, else from a hidden OpenGL 3.3 core context that the
// layer opens the first time they are asked, and closes again.
class IDirect3D9 {
 public:
  // Creates the device on the window (hDeviceWindow of the parameters, else focusWindow):
  // an OpenGL 3.3 core context drawing into a back buffer of the parameters' size. Fills
  // *device and returns D3D_OK, or returns an error and sets *device to null. Defined with
  // the device (platform/D3D9Device.cpp). Windowed sizes of 0 take the window's size; the
  // parameters are updated with the sizes chosen.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice9** device);
  // The desktop's mode (size and X8R8G8B8).
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                  D3DFORMAT backBufferFormat, BOOL windowed) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  virtual ULONG_PTR Release() = 0;

 protected:
  virtual ~IDirect3D9() = default;
};

// Null when there is no video driver or no GL driver. A GL driver without OpenGL 3.3 shows
// later: GetDeviceCaps and CreateDevice fail with D3DERR_NOTAVAILABLE.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
