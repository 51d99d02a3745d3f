// The device: creation on the window's GL context, presentation, loss and reset, resources,
// and the state setters. Drawing is in GLDeviceDraw.cpp.
#include "platform/GLDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/D3DX9Math.h"
#include "platform/DebugOutput.h"
#include "platform/GLBuffer.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"
#include "platform/PlatformInternal.h"
#include "platform/Window.h"

namespace {

D3DMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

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

GLuint CompileInternal(GLenum type, const char* source) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  return shader;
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

// --- Saved state ---------------------------------------------------------------------------

GLSavedState::~GLSavedState() { GLDevice::ReleaseStateBindings(state); }

void GLDevice::AddStateBindings(GLDeviceState& state) {
  for (GLTexture* t : state.textures)
    if (t != nullptr) t->AddBinding();
  for (GLStreamSource& s : state.streams)
    if (s.buffer != nullptr) s.buffer->AddBinding();
  if (state.indices != nullptr) state.indices->AddBinding();
}

void GLDevice::ReleaseStateBindings(GLDeviceState& state) {
  for (GLTexture*& t : state.textures) {
    if (t != nullptr) t->ReleaseBinding();
    t = nullptr;
  }
  for (GLStreamSource& s : state.streams) {
    if (s.buffer != nullptr) s.buffer->ReleaseBinding();
    s = GLStreamSource{};
  }
  if (state.indices != nullptr) state.indices->ReleaseBinding();
  state.indices = nullptr;
  state.vertexShader.reset();
  state.pixelShader.reset();
}

std::unique_ptr<GLSavedState> GLDevice::SaveState() {
  std::unique_ptr<GLSavedState> saved(new GLSavedState);
  saved->state = state_;
  AddStateBindings(saved->state);
  return saved;
}

void GLDevice::RestoreState(const GLSavedState& saved) {
  GLDeviceState copy = saved.state;
  AddStateBindings(copy);
  ReleaseStateBindings(state_);
  state_ = std::move(copy);
  MarkAllGLStateDirty();
}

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
  SDL_GL_SetSwapInterval(parameters->PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  if (gl.ClipControl != nullptr) gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  programs_ = std::make_unique<GLProgramCache>();
  gl.GenVertexArrays(1, &vao_);
  gl.GenVertexArrays(1, &presentVao_);
  gl.BindVertexArray(vao_);
  gl.GenFramebuffers(1, &drawFbo_);
  gl.GenFramebuffers(1, &readFbo_);
  gl.GenFramebuffers(1, &blitFbo_);
  gl.GenSamplers(static_cast<GLsizei>(kMaxSamplers), samplers_);
  for (GLuint unit = 0; unit < kMaxSamplers; ++unit) gl.BindSampler(unit, samplers_[unit]);
  gl.GenBuffers(1, &streamVbo_);
  gl.GenBuffers(1, &streamIbo_);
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
  const GLuint vs = CompileInternal(GL_VERTEX_SHADER, kPresentVertex);
  const GLuint fs = CompileInternal(GL_FRAGMENT_SHADER, kPresentPixel);
  presentProgram_ = gl.CreateProgram();
  gl.AttachShader(presentProgram_, vs);
  gl.AttachShader(presentProgram_, fs);
  gl.LinkProgram(presentProgram_);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(presentProgram_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return false;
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
  // Last: the effect stages released with the state above drop their programs from the cache.
  programs_.reset();
  if (current) {
    gl.DeleteVertexArrays(1, &vao_);
    gl.DeleteVertexArrays(1, &presentVao_);
    gl.DeleteFramebuffers(1, &drawFbo_);
    gl.DeleteFramebuffers(1, &readFbo_);
    gl.DeleteFramebuffers(1, &blitFbo_);
    gl.DeleteSamplers(static_cast<GLsizei>(kMaxSamplers), samplers_);
    gl.DeleteBuffers(1, &streamVbo_);
    gl.DeleteBuffers(1, &streamIbo_);
    gl.DeleteTextures(1, &gammaLut_);
    gl.DeleteProgram(presentProgram_);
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
  ReleaseStateBindings(state_);
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  renderTarget_ = depthStencil_ = nullptr;
  DestroyBackBuffer();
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
    if (gammaIdentity_) {
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
      gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->ColourTexture(), 0);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      gl.Disable(GL_SCISSOR_TEST);
      gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      const GLint bw = static_cast<GLint>(backBuffer_->Width()), bh = static_cast<GLint>(backBuffer_->Height());
      // The back buffer is stored top row first; the window's rows run bottom up.
      gl.BlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                         bw == width && bh == height ? GL_NEAREST : GL_LINEAR);
      dirtyTargets_ = dirtyRaster_ = true;
    } else {
      DrawPresentPass(width, height);
    }
  }
  SDL_GL_SwapWindow(window);
  return D3D_OK;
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
  gl.BindSampler(0, samplers_[0]);
  gl.BindSampler(1, samplers_[1]);
  MarkAllGLStateDirty();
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
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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
  gl.ActiveTexture(GL_TEXTURE0 + kMaxSamplers);
}

void GLDevice::EnsureCurrent() {
  if (!tearingDown_ && context_ != nullptr) MakeContextCurrent();
}

void GLDevice::ForgetTexture(GLuint texture) {
  for (GLuint& bound : boundTextures_)
    if (bound == texture) bound = 0;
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
  if (attribBuffer_ == buffer) {
    attribBuffer_ = 0;
    dirtyVertexInput_ = true;
  }
  if (boundIndexBuffer_ == buffer) boundIndexBuffer_ = 0;
}

// --- Targets and scenes ---------------------------------------------------------------------------

HRESULT GLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  auto* s = dynamic_cast<GLSurface*>(surface);
  if (index != 0 || s == nullptr || !s->IsDrawable()) return D3DERR_INVALIDCALL;
  s->AddSurfaceBinding();
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  renderTarget_ = s;
  dirtyTargets_ = true;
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
  inScene_ = false;
  return D3D_OK;
}

// --- Fixed-function state ------------------------------------------------------------------------

void GLDevice::ResetStateToDefaults() {
  ReleaseStateBindings(state_);
  GLDeviceState& s = state_;
  std::fill(std::begin(s.renderStates), std::end(s.renderStates), 0u);
  DWORD* rs = s.renderStates;
  rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = D3DFloatToDword(1.0f);
  rs[D3DRS_FOGDENSITY] = D3DFloatToDword(1.0f);
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = D3DFloatToDword(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) {
    DWORD* ts = s.stageStates[stage];
    std::fill(ts, ts + D3DTSS_STATE_COUNT, 0u);
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    ts[D3DTSS_TEXCOORDINDEX] = stage;
  }
  for (DWORD sampler = 0; sampler < kMaxSamplers; ++sampler) {
    DWORD* ss = s.samplerStates[sampler];
    std::fill(ss, ss + D3DSAMP_STATE_COUNT, 0u);
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s.world = s.view = s.projection = Identity();
  for (D3DMATRIX& m : s.textureTransforms) m = Identity();
  s.material = D3DMATERIAL9{};
  s.lights.clear();
  s.fvf = 0;

  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  if (renderTarget_ != nullptr) renderTarget_->AddSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->AddSurfaceBinding();
  s.viewport = D3DVIEWPORT9{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
  s.scissor = RECT{0, 0, static_cast<LONG>(parameters_.BackBufferWidth), static_cast<LONG>(parameters_.BackBufferHeight)};
  MarkAllGLStateDirty();
}

void GLDevice::MarkAllGLStateDirty() {
  dirtyTargets_ = dirtyViewport_ = dirtyRaster_ = dirtyProgram_ = dirtyVertexInput_ = true;
  dirtySamplers_ = dirtyTextures_ = 0xFFFFFFFFu;
  for (std::uint64_t& stamp : stamps_) stamp = NextStamp();
  derivedDirty_ = true;
  boundProgram_ = 0;
  program_ = nullptr;
  for (GLuint& t : boundTextures_) t = 0xFFFFFFFFu;
  attribBuffer_ = 0;
  attribFvf_ = 0xFFFFFFFFu;
  boundIndexBuffer_ = 0xFFFFFFFFu;
  attachedColour_ = attachedDepth_ = 0xFFFFFFFFu;
}

HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: state_.world = *matrix; break;
    case D3DTS_VIEW:
      state_.view = *matrix;
      stamps_[kGroupLighting] = NextStamp();  // lights are sent in view space
      break;
    case D3DTS_PROJECTION: state_.projection = *matrix; break;
    default:
      if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        state_.textureTransforms[state - D3DTS_TEXTURE0] = *matrix;
        return D3D_OK;
      }
      return D3DERR_INVALIDCALL;
  }
  stamps_[kGroupTransforms] = NextStamp();
  derivedDirty_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *matrix = state_.world; return D3D_OK;
    case D3DTS_VIEW: *matrix = state_.view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = state_.projection; return D3D_OK;
    default:
      if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        *matrix = state_.textureTransforms[state - D3DTS_TEXTURE0];
        return D3D_OK;
      }
      return D3DERR_INVALIDCALL;
  }
}

HRESULT GLDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX current{};
  if (matrix == nullptr || FAILED(GetTransform(state, &current))) return D3DERR_INVALIDCALL;
  const D3DMATRIX product = D3DXMATRIX(*matrix) * D3DXMATRIX(current);
  return SetTransform(state, &product);
}

HRESULT GLDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  if (renderTarget_ != nullptr &&
      (viewport->X + viewport->Width > renderTarget_->Width() || viewport->Y + viewport->Height > renderTarget_->Height()))
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  dirtyViewport_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetViewport(D3DVIEWPORT9* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT GLDevice::SetMaterial(const D3DMATERIAL9* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  state_.material = *material;
  stamps_[kGroupLighting] = NextStamp();
  return D3D_OK;
}

HRESULT GLDevice::GetMaterial(D3DMATERIAL9* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT GLDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (light == nullptr) return D3DERR_INVALIDCALL;
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  state_.lights[index].light = *light;
  stamps_[kGroupLighting] = NextStamp();
  return D3D_OK;
}

HRESULT GLDevice::GetLight(DWORD index, D3DLIGHT9* light) {
  if (light == nullptr) return D3DERR_INVALIDCALL;
  const auto it = state_.lights.find(index);
  if (it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT GLDevice::LightEnable(DWORD index, BOOL enable) {
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) {
    // An index never set gets a white directional light shining along +z.
    GLLightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    it = state_.lights.emplace(index, slot).first;
  }
  if (enable) {
    int on = 0;
    for (const auto& [i, l] : state_.lights)
      if (l.enabled && i != index) ++on;
    if (on >= static_cast<int>(D3D_MAX_LIGHTS)) return D3DERR_INVALIDCALL;
  }
  it->second.enabled = enable != FALSE;
  stamps_[kGroupLighting] = NextStamp();
  return D3D_OK;
}

HRESULT GLDevice::GetLightEnable(DWORD index, BOOL* enable) {
  if (enable == nullptr) return D3DERR_INVALIDCALL;
  const auto it = state_.lights.find(index);
  if (it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (state_.renderStates[state] == value) return D3D_OK;
  state_.renderStates[state] = value;
  switch (state) {
    case D3DRS_LIGHTING:
      dirtyProgram_ = true;
      stamps_[kGroupLighting] = NextStamp();
      break;
    case D3DRS_AMBIENT: case D3DRS_COLORVERTEX: case D3DRS_LOCALVIEWER: case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE: case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE: case D3DRS_RANGEFOGENABLE:
      stamps_[kGroupLighting] = NextStamp();
      break;
    case D3DRS_SPECULARENABLE:
      stamps_[kGroupLighting] = NextStamp();
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_TEXTUREFACTOR: case D3DRS_ALPHATESTENABLE: case D3DRS_ALPHAREF: case D3DRS_ALPHAFUNC:
    case D3DRS_FOGCOLOR:
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_FOGENABLE: case D3DRS_FOGTABLEMODE: case D3DRS_FOGVERTEXMODE: case D3DRS_FOGSTART:
    case D3DRS_FOGEND: case D3DRS_FOGDENSITY:
      stamps_[kGroupFog] = NextStamp();
      stamps_[kGroupPixel] = NextStamp();
      break;
    default:
      dirtyRaster_ = true;
      break;
  }
  return D3D_OK;
}

HRESULT GLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (value == nullptr || state >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[state];
  return D3D_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
  GLTexture* t = nullptr;
  if (texture != nullptr) {
    t = dynamic_cast<GLTexture*>(texture);
    if (t == nullptr || t->InMemoryOnly()) return D3DERR_INVALIDCALL;
  }
  GLTexture*& slot = state_.textures[stage];
  if (slot == t) return D3D_OK;
  if ((slot == nullptr) != (t == nullptr) && stage < D3D_MAX_TEXTURE_STAGES) dirtyProgram_ = true;
  if (t != nullptr) t->AddBinding();
  if (slot != nullptr) slot->ReleaseBinding();
  slot = t;
  dirtyTextures_ |= 1u << stage;
  return D3D_OK;
}

HRESULT GLDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (texture == nullptr || stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
  GLTexture* t = state_.textures[stage];
  if (t != nullptr) t->AddRef();
  *texture = t;
  return D3D_OK;
}

HRESULT GLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= D3D_MAX_TEXTURE_STAGES || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (state_.stageStates[stage][type] == value) return D3D_OK;
  state_.stageStates[stage][type] = value;
  if (type == D3DTSS_CONSTANT)
    stamps_[kGroupPixel] = NextStamp();
  else
    dirtyProgram_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (value == nullptr || stage >= D3D_MAX_TEXTURE_STAGES || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT GLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kMaxSamplers || type >= D3DSAMP_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (state_.samplerStates[sampler][type] == value) return D3D_OK;
  state_.samplerStates[sampler][type] = value;
  dirtySamplers_ |= 1u << sampler;
  return D3D_OK;
}

HRESULT GLDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (value == nullptr || sampler >= kMaxSamplers || type >= D3DSAMP_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.samplerStates[sampler][type];
  return D3D_OK;
}

HRESULT GLDevice::SetScissorRect(const RECT* rect) {
  if (rect == nullptr) return D3DERR_INVALIDCALL;
  state_.scissor = *rect;
  dirtyRaster_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetScissorRect(RECT* rect) {
  if (rect == nullptr) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT GLDevice::SetFVF(DWORD fvf) {
  if (state_.fvf == fvf) return D3D_OK;
  state_.fvf = fvf;
  dirtyProgram_ = dirtyVertexInput_ = true;
  stamps_[kGroupLighting] = NextStamp();  // material sources depend on the vertex colours
  return D3D_OK;
}

HRESULT GLDevice::GetFVF(DWORD* fvf) {
  if (fvf == nullptr) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT GLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) {
  if (stream >= D3D_MAX_STREAMS) return D3DERR_INVALIDCALL;
  GLVertexBuffer* b = nullptr;
  if (buffer != nullptr) {
    b = dynamic_cast<GLVertexBuffer*>(buffer);
    if (b == nullptr) return D3DERR_INVALIDCALL;
  }
  GLStreamSource& s = state_.streams[stream];
  if (b != nullptr) b->AddBinding();
  if (s.buffer != nullptr) s.buffer->ReleaseBinding();
  s = GLStreamSource{b, offsetInBytes, stride};
  if (stream == 0) dirtyVertexInput_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetInBytes, UINT* stride) {
  if (stream >= D3D_MAX_STREAMS || buffer == nullptr || offsetInBytes == nullptr || stride == nullptr)
    return D3DERR_INVALIDCALL;
  const GLStreamSource& s = state_.streams[stream];
  if (s.buffer != nullptr) s.buffer->AddRef();
  *buffer = s.buffer;
  *offsetInBytes = s.offset;
  *stride = s.stride;
  return D3D_OK;
}

HRESULT GLDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
  GLIndexBuffer* b = nullptr;
  if (indices != nullptr) {
    b = dynamic_cast<GLIndexBuffer*>(indices);
    if (b == nullptr) return D3DERR_INVALIDCALL;
  }
  if (b != nullptr) b->AddBinding();
  if (state_.indices != nullptr) state_.indices->ReleaseBinding();
  state_.indices = b;
  return D3D_OK;
}

HRESULT GLDevice::GetIndices(IDirect3DIndexBuffer9** indices) {
  if (indices == nullptr) return D3DERR_INVALIDCALL;
  if (state_.indices != nullptr) state_.indices->AddRef();
  *indices = state_.indices;
  return D3D_OK;
}

void GLDevice::SetEffectShaders(std::shared_ptr<GLShaderStage> vertex, std::shared_ptr<GLShaderStage> pixel) {
  if (state_.vertexShader == vertex && state_.pixelShader == pixel) return;
  state_.vertexShader = std::move(vertex);
  state_.pixelShader = std::move(pixel);
  dirtyProgram_ = true;
}
