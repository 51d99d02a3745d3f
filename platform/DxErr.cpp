/*
 * Gives a result code its name for messages: one switch returns string literals, which the caller
 * must not free, and an unlisted code falls to the default.
 */
#include "platform/DxErr.h"

const char* DXGetErrorString9(HRESULT hr) {
  switch (hr) {
    case D3D_OK: return "D3D_OK";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_FAIL: return "E_FAIL";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_DEVICELOST: return "D3DERR_DEVICELOST";
    case D3DERR_DEVICENOTRESET: return "D3DERR_DEVICENOTRESET";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    // S_FALSE is 1, so SUCCEEDED accepts it even though it differs from D3D_OK.
    case S_FALSE: return "S_FALSE";
    case D3DERR_WRONGTEXTUREFORMAT: return "D3DERR_WRONGTEXTUREFORMAT";
    case D3DERR_NOTFOUND: return "D3DERR_NOTFOUND";
    case D3DERR_DRIVERINTERNALERROR: return "D3DERR_DRIVERINTERNALERROR";
    case D3DXERR_INVALIDDATA: return "D3DXERR_INVALIDDATA";
    default: return "Unknown";
  }
}
