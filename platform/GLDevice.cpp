// The device: creation on the window's GL context, presentation, loss and reset, resources,
// and the state setters. Drawing is in GLDeviceDraw.cpp.
#include "platform/GLDevice.h"

#include <SDL.h>

#include <algorithm>
#include <new>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/D3DX9Math.h"
#include "platform/DebugOutput.h"
#include "platform/FirstFrameExit.h"
#include "platform/FrameTimingExit.h"
#include "platform/GLBuffer.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"
#include "platform/PlatformInternal.h"
#include "platform/Window.h"

namespace {

// A hidden 1x1 window with the attributes of the layer's windows, or null.
SDL_Window* CreateHiddenGlWindow() {
  platform_detail::RequestLayerGlAttributes();
  return SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

// A current GL 3.3 core context on the window, or null. Under EGL, SDL creates contexts with
// the configuration chosen for the most recently created window; when another window came
// later with other attributes (one made without GL, say), the context does not match this
// window's surface. A short-lived window with the layer's attributes then restores the
// configuration.
SDL_GLContext CreateContextFor(SDL_Window* window) {
  platform_detail::RequestLayerGlAttributes();
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context != nullptr) CountGLContextMade();
    if (context != nullptr && SDL_GL_MakeCurrent(window, context) == 0) return context;
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (attempt == 0) {
      SDL_Window* probe = CreateHiddenGlWindow();
      if (probe == nullptr) return nullptr;
      SDL_DestroyWindow(probe);
    }
  }
  return nullptr;
}

// Copies the back buffer to the window through the gamma ramp.
constexpr const char* kPresentVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kPresentPixel = R"(#version 330 core
uniform sampler2D image;
uniform sampler2D ramp;
in vec2 uv;
out vec4 color;
void main() {
  vec4 c = texture(image, uv);
  ivec3 i = ivec3(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
  color = vec4(texelFetch(ramp, ivec2(i.r, 0), 0).r, texelFetch(ramp, ivec2(i.g, 0), 0).g,
               texelFetch(ramp, ivec2(i.b, 0), 0).b, 1.0);
}
)";

}  // namespace

// --- Creation and destruction ------------------------------------------------------------------

GLDevice* GLDevice::Create(HWND window, D3DPRESENT_PARAMETERS* parameters, HRESULT* result) {
  auto* device = new GLDevice;
  HRESULT hr = D3D_OK;
  if (!device->Initialise(window, parameters, &hr)) {
    delete device;
    *result = hr;
    return nullptr;
  }
  *result = D3D_OK;
  return device;
}

bool GLDevice::Initialise(HWND hwnd, D3DPRESENT_PARAMETERS* parameters, HRESULT* result) {
  *result = D3DERR_INVALIDCALL;
  if (parameters == nullptr) return false;
  hwnd_ = hwnd;
  SDL_Window* window = GetSdlWindow(hwnd);
  if (window == nullptr) return false;
  windowId_ = SDL_GetWindowID(window);
  *result = D3DERR_NOTAVAILABLE;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return false;
  // SDL unloads the GL driver when its last GL window is destroyed, which would end the
  // context (and leave `gl` pointing into unloaded code) while the device lives on after its
  // window. The device holds a reference of its own on the driver until it is gone.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
  glLibraryHeld_ = true;
  context_ = CreateContextFor(window);
  if (context_ == nullptr) {
    const std::string text = std::string("device layer: no OpenGL 3.3 context: ") + SDL_GetError() + "\n";
    OutputDebugString(text.c_str());
    return false;
  }
  const char* missing = nullptr;
  if (!LoadGLApi(&missing)) {
    std::string text = std::string("device layer: OpenGL lacks ") + (missing != nullptr ? missing : "?") + "\n";
    OutputDebugString(text.c_str());
    return false;
  }
  glLoaded_ = true;
  live_ = this;
  SDL_GL_SetSwapInterval(parameters->PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  if (gl.ClipControl != nullptr) gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  programs_ = std::make_unique<GLProgramCache>();
  programs_->SetDeleteListener([this](GLuint id) {
    cache_.ForgetProgram(id);
    if (program_ != nullptr && program_->id == id) {
      program_ = nullptr;
      programUniforms_ = nullptr;
    }
  });
  gl.GenVertexArrays(1, &vao_);
  gl.GenVertexArrays(1, &presentVao_);
  gl.BindVertexArray(vao_);
  gl.GenFramebuffers(1, &drawFbo_);
  gl.GenFramebuffers(1, &readFbo_);
  gl.GenFramebuffers(1, &blitFbo_);
  if (!streamVertices_.Create() || !streamIndices_.Create() || !batch_.Create()) return false;
  // Values of vertex elements a format leaves out: white diffuse, no specular.
  gl.VertexAttrib4f(kAttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
  gl.VertexAttrib4f(kAttribSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
  gl.VertexAttrib4f(kAttribNormal, 0.0f, 0.0f, 0.0f, 0.0f);
  gl.Enable(GL_PROGRAM_POINT_SIZE);

  // The gamma ramp's texture and the program that applies it when the back buffer is shown.
  TouchTextureUnit();
  gl.GenTextures(1, &gammaLut_);
  gl.BindTexture(GL_TEXTURE_2D, gammaLut_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (int i = 0; i < 256; ++i)
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<WORD>(i * 257);
  SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &gamma_);
  presentProgram_ = LinkInternalProgram(kPresentVertex, kPresentPixel);
  if (presentProgram_ == 0 || !windowCopy_.Create()) return false;
  gl.UseProgram(presentProgram_);
  gl.Uniform1i(gl.GetUniformLocation(presentProgram_, "image"), 0);
  gl.Uniform1i(gl.GetUniformLocation(presentProgram_, "ramp"), 1);
  gl.UseProgram(0);

  const HRESULT hr = CreateBackBuffer(*parameters);
  if (FAILED(hr)) {
    *result = hr;
    return false;
  }
  *parameters = parameters_;
  ResetStateToDefaults();
  // The first Present's copy into the window needs its shaders compiled (or found in the
  // shader cache) when first drawn with: that happens now, with the device, rather than in
  // the first frame (the window shows nothing of it before a swap). Finish: the first draw's
  // work is done here too.
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width > 0 && height > 0) {
    BlitToWindow(width, height);
    gl.Finish();
  }
  SDL_AddEventWatch(&GLDevice::EventWatch, this);
  eventWatch_ = true;
  *result = D3D_OK;
  return true;
}

GLDevice::~GLDevice() {
  if (eventWatch_) SDL_DelEventWatch(&GLDevice::EventWatch, this);
  // GL objects are deleted with the context current: on the window while it lives, else on
  // the hidden fallback window. When the entry points never loaded or no context can be made
  // current (the video system is already down), the deletions are skipped; the context's
  // deletion (or the driver's shutdown) frees the objects.
  if (live_ == this) live_ = nullptr;
  batch_.Discard();  // nothing is drawn any more
  const bool current = glLoaded_ && context_ != nullptr && MakeContextCurrent();
  tearingDown_ = true;  // resources freed from here on must not switch contexts again
  std::optional<GLDeletionsSkipped> skipDeletions;
  if (!current) skipDeletions.emplace();
  // What the state and the targets still bind, and the back buffer, go whether or not GL
  // can be reached: they are the layer's objects too.
  ReleaseStateBindings(state_);
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  renderTarget_ = depthStencil_ = nullptr;
  DestroyBackBuffer();
  // Last: the compiled shaders and programs go with the cache.
  programs_.reset();
  if (current) {
    gl.DeleteVertexArrays(1, &vao_);
    gl.DeleteVertexArrays(1, &presentVao_);
    gl.DeleteFramebuffers(1, &drawFbo_);
    gl.DeleteFramebuffers(1, &readFbo_);
    gl.DeleteFramebuffers(1, &blitFbo_);
    samplerPool_.Destroy();
    streamVertices_.Destroy();
    streamIndices_.Destroy();
    gl.DeleteTextures(1, &gammaLut_);
    gl.DeleteProgram(presentProgram_);
    windowCopy_.Destroy();
    batch_.Destroy();
  }
  skipDeletions.reset();
  // SDL makes no context current before deleting a current one; these calls do nothing once
  // SDL's video system is down (SDL_GetWindowFromID then finds no window).
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (fallbackWindowId_ != 0) {
    if (SDL_Window* fallback = SDL_GetWindowFromID(fallbackWindowId_)) SDL_DestroyWindow(fallback);
  }
  if (glLibraryHeld_ && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_UnloadLibrary();
}

ULONG GLDevice::AddRef() { return ++refs_; }

ULONG GLDevice::Release() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

void GLDevice::CountResource(D3DPOOL pool, int delta) {
  const int index = std::clamp(static_cast<int>(pool), 0, 3);
  resourceCounts_[index] += delta;
}

void GLDevice::CountBuffer(int delta, std::uint64_t bytes) {
  bufferCounts_.buffers += static_cast<std::uint64_t>(static_cast<std::int64_t>(delta));
  bufferCounts_.bufferBytes += static_cast<std::uint64_t>(static_cast<std::int64_t>(delta)) * bytes;
}

void GLDevice::CountBufferCopy(int delta, std::uint64_t bytes) {
  bufferCounts_.copies += static_cast<std::uint64_t>(static_cast<std::int64_t>(delta));
  bufferCounts_.copyBytes += static_cast<std::uint64_t>(static_cast<std::int64_t>(delta)) * bytes;
}

std::vector<std::uint8_t> GLDevice::TakeStaging(std::size_t size, bool zeroed) {
  std::vector<std::uint8_t> area = std::move(spareStaging_);
  spareStaging_.clear();
  bufferCounts_.spareStagingBytes = 0;
  if (area.size() < size) {
    area.clear();
    area.shrink_to_fit();
    try {
      area.resize(size);  // zeros
    } catch (const std::bad_alloc&) {
      area.clear();
    }
    return area;
  }
  if (zeroed) std::fill_n(area.begin(), size, std::uint8_t{0});
  return area;
}

void GLDevice::GiveStaging(std::vector<std::uint8_t> area) {
  // Larger areas are the load's one-off fills: their memory goes back to the allocator.
  constexpr std::size_t kLargestKept = 4u << 20;
  if (area.size() > kLargestKept || area.size() <= spareStaging_.size()) return;
  spareStaging_ = std::move(area);
  bufferCounts_.spareStagingBytes = spareStaging_.size();
}

// --- Back buffer, loss, reset, present ------------------------------------------------------------

HRESULT GLDevice::CreateBackBuffer(const D3DPRESENT_PARAMETERS& requested) {
  D3DPRESENT_PARAMETERS p = requested;
  SDL_Window* window = LiveWindow();
  if (window == nullptr) return D3DERR_DEVICELOST;
  SDL_GetWindowSize(window, &windowWidth_, &windowHeight_);
  if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(std::max(windowWidth_, 0));
  if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(std::max(windowHeight_, 0));
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return D3DERR_INVALIDCALL;
  if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && p.BackBufferFormat != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;

  GLSurface* colour = nullptr;
  HRESULT hr = GLSurface::CreateColourTarget(this, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat,
                                             (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, true, &colour);
  if (FAILED(hr)) return hr;
  GLSurface* depth = nullptr;
  if (p.EnableAutoDepthStencil) {
    hr = GLSurface::CreateDepthStencil(this, p.BackBufferWidth, p.BackBufferHeight, p.AutoDepthStencilFormat, true,
                                       &depth);
    if (FAILED(hr)) {
      colour->ReleasePublic();
      colour->DestroyOwned();
      return hr;
    }
    depth->ReleasePublic();  // the device's own reference is not a public one
  }
  colour->ReleasePublic();
  backBuffer_ = colour;
  autoDepth_ = depth;
  parameters_ = p;
  return D3D_OK;
}

void GLDevice::ApplyWindowMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters) {
  const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (parameters.Windowed) {
    if (fullScreen) SDL_SetWindowFullscreen(window, 0);
    return;
  }
  // The window covers the display at the display's own mode and Present scales the back
  // buffer to it: a mode change is what many X servers and compositors cannot do, and a
  // window left at its old size under a display that says it changed draws off its edges.
  if (!fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GLDevice::DestroyBackBuffer() {
  if (backBuffer_ != nullptr) backBuffer_->DestroyOwned();
  if (autoDepth_ != nullptr) autoDepth_->DestroyOwned();
  backBuffer_ = autoDepth_ = nullptr;
}

void GLDevice::MarkLost() {
  if (loss_ == Loss::None) loss_ = Loss::Lost;
}

SDL_Window* GLDevice::LiveWindow() const {
  SDL_Window* window = GetSdlWindow(hwnd_);
  return window != nullptr && SDL_GetWindowID(window) == windowId_ ? window : nullptr;
}

bool GLDevice::Lost() {
  if (loss_ == Loss::None && LiveWindow() == nullptr) MarkLost();
  return loss_ != Loss::None;
}

bool GLDevice::MakeContextCurrent() {
  auto* context = static_cast<SDL_GLContext>(context_);
  // SDL_GL_MakeCurrent returns at once when the pair is current already.
  if (SDL_Window* window = LiveWindow()) return SDL_GL_MakeCurrent(window, context) == 0;
  // The window is gone (SDL made the context not current when it destroyed the window). The
  // context is made current on a hidden window of the same attributes, not on no surface:
  // some of SDL's drivers report success for that while making nothing current.
  MarkLost();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_Window* fallback = fallbackWindowId_ != 0 ? SDL_GetWindowFromID(fallbackWindowId_) : nullptr;
  if (fallback == nullptr) {
    fallback = CreateHiddenGlWindow();
    if (fallback == nullptr) return false;
    fallbackWindowId_ = SDL_GetWindowID(fallback);
  }
  return SDL_GL_MakeCurrent(fallback, context) == 0;
}

void GLDevice::CheckWindowSize() {
  if (loss_ != Loss::None) return;
  SDL_Window* window = LiveWindow();
  int w = 0, h = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &w, &h);
  if (window == nullptr || w != windowWidth_ || h != windowHeight_) MarkLost();
}

int GLDevice::EventWatch(void* userData, SDL_Event* event) {
  auto* device = static_cast<GLDevice*>(userData);
  if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return 0;
  if (event->window.windowID != 0 && event->window.windowID != device->windowId_) return 0;
  // A new size for the window: the back buffer no longer matches it.
  if (static_cast<UINT>(event->window.data1) != device->parameters_.BackBufferWidth ||
      static_cast<UINT>(event->window.data2) != device->parameters_.BackBufferHeight)
    device->MarkLost();
  return 0;
}

HRESULT GLDevice::TestCooperativeLevel() {
  // Without its window the device stays lost: no Reset can give it a back buffer to show.
  if (LiveWindow() == nullptr) {
    MarkLost();
    return D3DERR_DEVICELOST;
  }
  CheckWindowSize();
  switch (loss_) {
    case Loss::None: return D3D_OK;
    case Loss::Lost:
      loss_ = Loss::NotReset;
      return D3DERR_DEVICELOST;
    case Loss::NotReset: return D3DERR_DEVICENOTRESET;
  }
  return D3D_OK;
}

HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* presentParameters) {
  if (presentParameters == nullptr) return D3DERR_INVALIDCALL;
  if (LiveWindow() == nullptr) {
    MarkLost();
    return D3DERR_DEVICELOST;
  }
  EnsureCurrent();
  // As on Direct3D: every default-pool resource must be released first.
  if (resourceCounts_[D3DPOOL_DEFAULT] > 0) {
    OutputDebugString("device layer: Reset refused: default-pool resources are still alive\n");
    if (loss_ == Loss::None) loss_ = Loss::NotReset;
    return D3DERR_INVALIDCALL;
  }
  BeforeChangingEverything();  // open saves keep the state as it was before the reset
  ReleaseStateBindings(state_);
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  renderTarget_ = depthStencil_ = nullptr;
  DestroyBackBuffer();
  // A reset changes the window's mode; a new device keeps the window the engine made for it
  // (a full-screen setting gives a borderless window of the settings' size).
  if (SDL_Window* window = LiveWindow()) ApplyWindowMode(window, *presentParameters);
  const HRESULT hr = CreateBackBuffer(*presentParameters);
  if (FAILED(hr)) {
    loss_ = Loss::NotReset;
    return hr;
  }
  *presentParameters = parameters_;
  SDL_GL_SetSwapInterval(parameters_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  ResetStateToDefaults();
  inScene_ = false;
  loss_ = Loss::None;
  return D3D_OK;
}

HRESULT GLDevice::Present(const RECT* /*sourceRect*/, const RECT* /*destRect*/, HWND /*destWindowOverride*/,
                          const void* /*dirtyRegion*/) {
  SDL_Window* window = LiveWindow();
  if (window == nullptr) {
    MarkLost();
    return D3DERR_DEVICELOST;
  }
  EnsureCurrent();
  CheckWindowSize();
  if (loss_ != Loss::None) return D3DERR_DEVICELOST;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width > 0 && height > 0) {
    if (gammaIdentity_)
      BlitToWindow(width, height);
    else
      DrawPresentPass(width, height);
  }
  SDL_GL_SwapWindow(window);
  ++presents_;
  NoteFramePresented();
  NoteFrameTimed();
  return D3D_OK;
}

void GLDevice::BlitToWindow(int width, int height) {
  const GLint bw = static_cast<GLint>(backBuffer_->Width()), bh = static_cast<GLint>(backBuffer_->Height());
  if (bw == width && bh == height) {
    windowCopy_.Draw(&cache_, backBuffer_->ColourTexture(), presentVao_, width, height);
    // The back buffer does not stay bound for sampling while the next frame draws into it:
    // on llvmpipe the next frame's clears then went missing now and then.
    cache_.BindTexture(0, 0);
    gl.BindVertexArray(vao_);
    // What the copy changed is sent again by the next draw (through the cache).
    dirtyTargets_ = dirtyRaster_ = dirtyViewport_ = true;
    dirtyTextures_ |= 1u;
    dirtySamplers_ |= 1u;
    return;
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->ColourTexture(), 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  cache_.Enable(CGLStateCache::E_SCISSOR_TEST, false);
  cache_.ColorMask(true, true, true, true);
  // The back buffer is stored top row first; the window's rows run bottom up.
  gl.BlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  dirtyTargets_ = dirtyRaster_ = true;
}

void GLDevice::DrawPresentPass(int width, int height) {
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, width, height);
  gl.DepthRange(0.0, 1.0);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.UseProgram(presentProgram_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, backBuffer_->ColourTexture());
  gl.BindSampler(0, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, gammaLut_);
  gl.BindSampler(1, 0);
  gl.BindVertexArray(presentVao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(vao_);
  // The units' sampler objects are bound again by the next draw.
  ForgetGLState();
}

HRESULT GLDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE /*type*/,
                                IDirect3DSurface9** backBuffer) {
  if (backBuffer == nullptr) return D3DERR_INVALIDCALL;
  *backBuffer = nullptr;
  if (swapChain != 0 || index != 0 || backBuffer_ == nullptr) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *backBuffer = backBuffer_;
  return D3D_OK;
}

HRESULT GLDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (mode == nullptr || swapChain != 0) return D3DERR_INVALIDCALL;
  SDL_DisplayMode desktop{};
  SDL_Window* window = LiveWindow();
  const int display = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.w <= 0) {
    desktop.w = static_cast<int>(parameters_.BackBufferWidth);
    desktop.h = static_cast<int>(parameters_.BackBufferHeight);
    desktop.refresh_rate = 60;
  }
  *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                         static_cast<UINT>(std::max(desktop.refresh_rate, 0)), D3DFMT_X8R8G8B8};
  return D3D_OK;
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = D3DCAPS9{};
  caps->TextureCaps = 0;
  caps->VertexProcessingCaps = D3DVTXPCAPS_TWEENING;
  caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(gl.maxTextureSize);
  caps->MaxUserClipPlanes = kMaxClipPlanes;
  return D3D_OK;
}

void GLDevice::SetGammaRamp(UINT /*swapChain*/, DWORD /*flags*/, const D3DGAMMARAMP* ramp) {
  if (ramp == nullptr) return;
  gamma_ = *ramp;
  gammaIdentity_ = true;
  std::vector<WORD> texels(256 * 4);
  for (int i = 0; i < 256; ++i) {
    if ((ramp->red[i] >> 8) != i || (ramp->green[i] >> 8) != i || (ramp->blue[i] >> 8) != i) gammaIdentity_ = false;
    texels[4 * i] = ramp->red[i];
    texels[4 * i + 1] = ramp->green[i];
    texels[4 * i + 2] = ramp->blue[i];
    texels[4 * i + 3] = 65535;
  }
  TouchTextureUnit();
  gl.BindTexture(GL_TEXTURE_2D, gammaLut_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, texels.data());
  // The first ramp that is not the identity brings the gamma pass into use: its shaders are
  // made ready now (GL compiles them for the first draw) rather than in the next Present.
  SDL_Window* window = LiveWindow();
  if (!gammaIdentity_ && !gammaPassReady_ && window != nullptr && backBuffer_ != nullptr) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width > 0 && height > 0) {
      DrawPresentPass(width, height);
      gl.Finish();
      gammaPassReady_ = true;
    }
  }
}

void GLDevice::GetGammaRamp(UINT /*swapChain*/, D3DGAMMARAMP* ramp) {
  if (ramp != nullptr) *ramp = gamma_;
}

// --- Resources ---------------------------------------------------------------------------------

HRESULT GLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* sharedHandle) {
  EnsureCurrent();
  if (texture == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GLTexture* t = nullptr;
  const HRESULT hr = GLTexture::Create(this, width, height, levels, usage, format, pool, &t);
  *texture = t;
  return hr;
}

HRESULT GLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) {
  EnsureCurrent();
  if (buffer == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GLVertexBuffer* b = nullptr;
  const HRESULT hr = GLVertexBuffer::Create(this, length, usage, fvf, pool, &b);
  *buffer = b;
  return hr;
}

HRESULT GLDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) {
  EnsureCurrent();
  if (buffer == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GLIndexBuffer* b = nullptr;
  const HRESULT hr = GLIndexBuffer::Create(this, length, usage, format, pool, &b);
  *buffer = b;
  return hr;
}

HRESULT GLDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD /*multisampleQuality*/, BOOL lockable, IDirect3DSurface9** surface,
                                     HANDLE* sharedHandle) {
  EnsureCurrent();
  if (surface == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (multiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  GLSurface* s = nullptr;
  const HRESULT hr = GLSurface::CreateColourTarget(this, width, height, format, lockable != FALSE, false, &s);
  *surface = s;
  return hr;
}

HRESULT GLDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD /*multisampleQuality*/,
                                            BOOL /*discard*/, IDirect3DSurface9** surface, HANDLE* sharedHandle) {
  EnsureCurrent();
  if (surface == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (multiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  GLSurface* s = nullptr;
  const HRESULT hr = GLSurface::CreateDepthStencil(this, width, height, format, false, &s);
  *surface = s;
  return hr;
}

HRESULT GLDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle) {
  if (surface == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GLSurface* s = nullptr;
  const HRESULT hr = GLSurface::CreateMemory(this, width, height, format, pool, &s);
  *surface = s;
  return hr;
}

HRESULT GLDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
  auto* src = dynamic_cast<GLTexture*>(source);
  auto* dst = dynamic_cast<GLTexture*>(destination);
  if (src == nullptr || dst == nullptr || src == dst) return D3DERR_INVALIDCALL;
  if (!src->InMemoryOnly() || dst->InMemoryOnly() || dst->IsRenderTarget()) return D3DERR_INVALIDCALL;
  if (src->Format() != dst->Format()) return D3DERR_INVALIDCALL;
  // The source level that matches the destination's top level; extra top levels are skipped.
  UINT first = 0;
  while (first < src->GetLevelCount() && (src->Width(first) != dst->Width(0) || src->Height(first) != dst->Height(0)))
    ++first;
  if (first == src->GetLevelCount()) return D3DERR_INVALIDCALL;
  for (UINT level = 0; level < dst->GetLevelCount() && first + level < src->GetLevelCount(); ++level) {
    const std::vector<std::uint8_t>& data = src->LevelData(first + level);
    dst->WriteLevel(level, data.data(), data.size());
  }
  return D3D_OK;
}

HRESULT GLDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  auto* src = dynamic_cast<GLSurface*>(renderTarget);
  auto* dst = dynamic_cast<GLSurface*>(destination);
  if (src == nullptr || dst == nullptr || !src->IsDrawable() || dst->MemoryData() == nullptr) return D3DERR_INVALIDCALL;
  if (src->Width() != dst->Width() || src->Height() != dst->Height() || dst->Info().compressed)
    return D3DERR_INVALIDCALL;
  if (src->Info().format != dst->Info().format) return D3DERR_INVALIDCALL;
  const RECT all{0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
  return ReadSurface(src, all, dst->Info().format, dst->MemoryData(), dst->Pitch()) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GLDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
  EnsureCurrent();
  auto* src = dynamic_cast<GLSurface*>(source);
  auto* dst = dynamic_cast<GLSurface*>(destination);
  if (src == nullptr || dst == nullptr || !src->IsReadable() || !dst->IsDrawable()) return D3DERR_INVALIDCALL;
  const RECT s = sourceRect != nullptr ? *sourceRect : RECT{0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
  const RECT d = destRect != nullptr ? *destRect : RECT{0, 0, static_cast<LONG>(dst->Width()), static_cast<LONG>(dst->Height())};
  if (!RectInside(s, src->Width(), src->Height()) || !RectInside(d, dst->Width(), dst->Height()))
    return D3DERR_INVALIDCALL;
  if (Lost()) return D3D_OK;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->ColourTexture(),
                          static_cast<GLint>(src->LevelIndex()));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo_);
  gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->ColourTexture(),
                          static_cast<GLint>(dst->LevelIndex()));
  cache_.Enable(CGLStateCache::E_SCISSOR_TEST, false);
  cache_.ColorMask(true, true, true, true);
  const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  gl.BlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                     sameSize || filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
  gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  dirtyTargets_ = dirtyRaster_ = true;
  return D3D_OK;
}

bool GLDevice::ReadSurface(GLSurface* surface, const RECT& rect, D3DFORMAT format, void* data, UINT pitch) {
  EnsureCurrent();
  if (surface == nullptr || !surface->IsReadable()) return false;
  const GLFormatInfo& info = surface->Info();
  GLenum glFormat = info.uploadFormat, glType = info.uploadType;
  UINT bytes = info.bytesPerPixel;
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    glFormat = GL_BGRA;
    glType = GL_UNSIGNED_BYTE;
    bytes = 4;
  } else if (format != info.format) {
    return false;
  }
  if (pitch % bytes != 0) return false;
  // An error flag an earlier call left set is not this read's: clear it, so that only a
  // failure of the read itself fails the lock.
  int stale = 0;
  while (stale < 16 && gl.GetError() != GL_NO_ERROR) ++stale;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->ColourTexture(),
                          static_cast<GLint>(surface->LevelIndex()));
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
  gl.ReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, glFormat, glType, data);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (format == D3DFMT_X8R8G8B8) {
    // Colour-only images read as opaque.
    for (LONG y = 0; y < rect.bottom - rect.top; ++y) {
      auto* row = static_cast<std::uint8_t*>(data) + static_cast<std::size_t>(y) * pitch;
      for (LONG x = 0; x < rect.right - rect.left; ++x) row[4 * x + 3] = 0xFF;
    }
  }
  return gl.GetError() == GL_NO_ERROR;
}

bool GLDevice::WriteSurface(GLSurface* surface, const RECT& rect, const void* data, UINT pitch) {
  if (surface == nullptr || surface->ColourTexture() == 0) return false;
  const GLFormatInfo& info = surface->Info();
  TouchTextureUnit();
  gl.BindTexture(GL_TEXTURE_2D, surface->ColourTexture());
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / info.bytesPerPixel));
  gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(surface->LevelIndex()), rect.left, rect.top,
                   rect.right - rect.left, rect.bottom - rect.top, info.uploadFormat, info.uploadType, data);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return true;
}

void GLDevice::TouchTextureUnit() {
  EnsureCurrent();
  cache_.ActiveTexture(kMaxSamplers);
}

void GLDevice::EnsureCurrent() {
  if (tearingDown_ || context_ == nullptr) return;
  MakeContextCurrent();
  FlushBatch();
}

void GLDevice::EnsureCurrentKeepingBatch() {
  if (!tearingDown_ && context_ != nullptr) MakeContextCurrent();
}

void GLDevice::DrawPendingBatch() {
  if (batch_.Pending()) EnsureCurrent();
}

void GLDevice::SetBatching(bool enabled) {
  DrawPendingBatch();
  batching_ = enabled;
}

void GLDevice::SetStateSkipping(bool enabled) {
  DrawPendingBatch();
  skipState_ = enabled;
  vertexArray_.SetSkipping(enabled);
  batch_.SetStreamFromBaseVertex(enabled);
  dirtySamplers_ = 0xFFFFFFFFu;
  dirtyVertexInput_ = true;
}

void GLDevice::ForgetTexture(GLuint texture) {
  cache_.ForgetTexture(texture);
  if (attachedColour_ == texture) {
    attachedColour_ = 0;
    dirtyTargets_ = true;
  }
}

void GLDevice::ForgetRenderbuffer(GLuint renderbuffer) {
  if (attachedDepth_ == renderbuffer) {
    attachedDepth_ = 0;
    dirtyTargets_ = true;
  }
}

void GLDevice::ForgetBuffer(GLuint buffer) {
  vertexArray_.ForgetBuffer(buffer);
  if (attribBuffer_ == buffer) {
    attribBuffer_ = 0;
    dirtyVertexInput_ = true;
  }
  for (GLStreamInput& s : attribStreams_) {
    if (s.buffer == buffer) {
      s = GLStreamInput{};
      dirtyVertexInput_ = true;
    }
  }
  if (boundIndexBuffer_ == buffer) boundIndexBuffer_ = 0;
}

// --- Targets and scenes ---------------------------------------------------------------------------

HRESULT GLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  auto* s = dynamic_cast<GLSurface*>(surface);
  if (index != 0 || s == nullptr || !s->IsDrawable()) return D3DERR_INVALIDCALL;
  DrawPendingBatch();  // its draws go to the target they were made for
  s->AddSurfaceBinding();
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  renderTarget_ = s;
  dirtyTargets_ = true;
  BeforeChange(kPartViewport);
  BeforeChange(kPartScissor);
  state_.viewport = D3DVIEWPORT9{0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
  state_.scissor = RECT{0, 0, static_cast<LONG>(s->Width()), static_cast<LONG>(s->Height())};
  dirtyViewport_ = dirtyRaster_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0 || renderTarget_ == nullptr) return D3DERR_NOTFOUND;
  renderTarget_->AddRef();
  *surface = renderTarget_;
  return D3D_OK;
}

HRESULT GLDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  auto* s = dynamic_cast<GLSurface*>(surface);
  if (surface != nullptr && (s == nullptr || s->GetKind() != GLSurface::Kind::DepthStencil)) return D3DERR_INVALIDCALL;
  DrawPendingBatch();  // its draws test against the depth buffer they were made with
  if (s != nullptr) s->AddSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  depthStencil_ = s;
  dirtyTargets_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (depthStencil_ == nullptr) return D3DERR_NOTFOUND;
  depthStencil_->AddRef();
  *surface = depthStencil_;
  return D3D_OK;
}

HRESULT GLDevice::BeginScene() {
  EnsureCurrent();
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GLDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  DrawPendingBatch();  // the scene's draws go to GL now
  inScene_ = false;
  return D3D_OK;
}

