// The adapter query. Most answers need no GL at all; the two that do (S3TC support and the
// largest texture) come from the device's own context when a device lives, and otherwise
// from a short-lived hidden OpenGL 3.3 core context opened the first time they are asked.
// A program that creates its device without asking those makes one context, the device's.
#include "platform/D3D9.h"

#include <SDL.h>

#include <cstring>

#include "platform/GLDevice.h"
#include "platform/PlatformInternal.h"

namespace {

// What the adapter can do, read once from a GL context.
struct AdapterInfo {
  bool known = false;  // read (or the read failed: `available` says which)
  bool available = false;
  bool s3tc = false;
  DWORD maxTextureSize = 0;
};

bool ReadAdapterInfo(AdapterInfo* info) {
  const auto getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(SDL_GL_GetProcAddress("glGetIntegerv"));
  const auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(SDL_GL_GetProcAddress("glGetStringi"));
  if (getIntegerv == nullptr || getStringi == nullptr) return false;

  GLint maxSize = 0;
  getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize <= 0) return false;
  info->maxTextureSize = static_cast<DWORD>(maxSize);

  GLint count = 0;
  getIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) info->s3tc = true;
  }
  return true;
}

// Opens a hidden 1x1 window with a GL 3.3 core context, reads what the adapter offers and
// closes both again.
bool QueryAdapter(AdapterInfo* info) {
  platform_detail::RequestLayerGlAttributes();
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) return false;
  bool ok = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    CountGLContextMade();
    ok = SDL_GL_MakeCurrent(window, context) == 0 && ReadAdapterInfo(info);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return ok;
}

bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D32: case D3DFMT_D15S1: case D3DFMT_D24S8:
    case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D16:
      return true;
    default:
      return false;
  }
}

class Adapter final : public IDirect3D9 {
 public:
  Adapter() = default;

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                          BOOL /*windowed*/) override {
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    return backBufferFormat == D3DFMT_A8R8G8B8 || backBufferFormat == D3DFMT_X8R8G8B8 ? D3D_OK
                                                                                       : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0 || IsDepthFormat(checkFormat)) {
      if ((usage & D3DUSAGE_DEPTHSTENCIL) == 0 || resourceType != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
      // GL 3.3 core guarantees 24-bit depth with 8-bit stencil and 16/32-bit depth
      // renderbuffers; packed 15/1 and 4-bit stencil formats have no GL counterpart.
      switch (checkFormat) {
        case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D16: case D3DFMT_D32: return D3D_OK;
        default: return D3DERR_NOTAVAILABLE;
      }
    }
    switch (checkFormat) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        return D3D_OK;
      // 16-bit colour: textures and render targets (not a back-buffer format here).
      case D3DFMT_R5G6B5:
        return resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE ? D3D_OK : D3DERR_NOTAVAILABLE;
      // DXT2 and DXT4 are the premultiplied-alpha forms of DXT3 and DXT5 and upload the same way.
      case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return resourceType == D3DRTYPE_TEXTURE && Info().s3tc ? D3D_OK : D3DERR_NOTAVAILABLE;
      default:
        return D3DERR_NOTAVAILABLE;
    }
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (adapter != D3DADAPTER_DEFAULT || caps == nullptr) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const AdapterInfo& info = Info();
    if (!info.available) return D3DERR_NOTAVAILABLE;
    *caps = D3DCAPS9{};
    // GL 3.3 textures may have any size and shape: neither POW2 nor SQUAREONLY is reported.
    caps->TextureCaps = 0;
    // Vertex blending between two streams is done in the vertex shaders.
    caps->VertexProcessingCaps = D3DVTXPCAPS_TWEENING;
    caps->MaxTextureWidth = info.maxTextureSize;
    caps->MaxTextureHeight = info.maxTextureSize;
    return D3D_OK;
  }

  ULONG_PTR Release() override {
    // SDL's GL driver was loaded for the adapter by Direct3DCreate9.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_UnloadLibrary();
    delete this;
    return 0;
  }

 private:
  // The GL answers, read on first use.
  const AdapterInfo& Info() {
    if (info_.known) return info_;
    info_.known = true;
    if (GLDevice::Live() != nullptr) {
      // The device's context has been read already (GLLoader).
      info_.s3tc = gl.s3tc;
      info_.maxTextureSize = static_cast<DWORD>(gl.maxTextureSize);
      info_.available = true;
    } else {
      info_.available = QueryAdapter(&info_);
    }
    return info_;
  }

  AdapterInfo info_;
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  // No context is made here; loading SDL's GL driver tells whether there is GL at all (and
  // holding it keeps it loaded for the device that usually follows).
  if (!platform_detail::EnsureSdlVideo() || SDL_GL_LoadLibrary(nullptr) != 0) return nullptr;
  return new Adapter;
}
