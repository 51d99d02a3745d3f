#pragma once
// The device over OpenGL 3.3 core. Every image (the back buffer included) is a GL texture
// drawn through one framebuffer object and stored top row first, as Direct3D's images are;
// Present copies the back buffer into the window. Platform-internal: engine code sees
// IDirect3DDevice9 (platform/D3D9Device.h).
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/BufferCounts.h"
#include "platform/StreamRingCounts.h"
#include "platform/D3D9Device.h"
#include "platform/GLDeviceState.h"
#include "platform/GLDrawBatch.h"
#include "platform/GLLoader.h"
#include "platform/GLSamplerPool.h"
#include "platform/GLShaders.h"
#include "platform/GLStateCache.h"
#include "platform/GLStreamRing.h"
#include "platform/GLVertexArrayState.h"
#include "platform/GLVertexDeclaration.h"
#include "platform/GLWindowCopy.h"

struct SDL_Window;
union SDL_Event;
class GLSurface;
class GLIndexBuffer;

// A saved device state while it is open (from SaveState until RestoreState): the parts of
// the state that changed since the save, as they were, holding bindings on what they name.
// Made by GLDevice and used again for each save.
class GLSavedState {
 public:
  GLSavedState(const GLSavedState&) = delete;
  GLSavedState& operator=(const GLSavedState&) = delete;
  ~GLSavedState();

 private:
  friend class GLDevice;
  GLSavedState() = default;
  GLDeviceState state;       // only the parts named in `copied` are meaningful
  std::uint32_t copied = 0;  // bit n: part n (GLStatePart) was copied
  std::uint32_t leftOut = 0;  // bit n: part n is not the save's to keep (never copied)
  // Render, stage and sampler states (NumberedState) as they were before their first change.
  struct ST_LOGGED {
    unsigned state;
    DWORD value;
  };
  std::vector<ST_LOGGED> logged;
  std::bitset<kNumberedStateCount> isLogged;
  GLDevice* device = nullptr;  // the device while the save is open, else null
};

class GLDevice final : public IDirect3DDevice9 {
 public:
  // Creates the context on the window and the back buffer. Null with *result set on failure.
  static GLDevice* Create(HWND window, D3DPRESENT_PARAMETERS* parameters, HRESULT* result);

  // IDirect3DDevice9
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentParameters) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** backBuffer) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                             DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                             HANDLE* sharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                    HANDLE* sharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                      const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetInBytes, UINT* stride) override;
  HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
  HRESULT GetStreamSourceFreq(UINT stream, UINT* setting) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetSoftwareVertexProcessing(BOOL software) override;
  BOOL GetSoftwareVertexProcessing() override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT count) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                          UINT vertexStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                 const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                 UINT vertexStride) override;

  // --- For the layer's own objects -----------------------------------------------------------
  // Resources count themselves here while they have public references (Reset's check).
  void CountResource(D3DPOOL pool, int delta);
  // Buffers: one made (+1) or freed (-1) with its bytes; a memory copy kept or let go.
  void CountBuffer(int delta, std::uint64_t bytes);
  void CountBufferCopy(int delta, std::uint64_t bytes);
  void CountBufferStaging(std::uint64_t bytes) {
    ++bufferCounts_.stagings;
    bufferCounts_.stagingBytes += bytes;
  }
  void CountBufferReadBack(std::uint64_t bytes) {
    ++bufferCounts_.readBacks;
    bufferCounts_.readBackBytes += bytes;
  }
  // A lock or a copy that waited for GL to give back a buffer's bytes.
  void CountBufferWait() { ++bufferCounts_.waits; }
  const ST_BUFFER_COUNTS& BufferCounts() const { return bufferCounts_; }
  // Staging areas for locks of buffers without a memory copy: at least `size` bytes (fewer
  // only when there is no memory), the first `size` zeroed if asked. The device keeps the one
  // given back last, unless it is large, for the next lock: buffers locked every frame take
  // no allocation each time.
  std::vector<std::uint8_t> TakeStaging(std::size_t size, bool zeroed);
  // Frames presented so far.
  std::uint64_t Presents() const { return presents_; }
  void GiveStaging(std::vector<std::uint8_t> area);
  void MarkLost();
  // Effects: the shaders of a pass (null: fixed function for that stage).
  void SetEffectShaders(std::shared_ptr<GLShaderStage> vertex, std::shared_ptr<GLShaderStage> pixel);
  GLProgramCache& Programs() { return *programs_; }
  const GLProgramCache& Programs() const { return *programs_; }
  // Saves the current state into `saved` (made on the first save, reused by later ones).
  // Nothing is copied yet: each part of the state is copied into every open save just before
  // its first change.
  // The parts in `leftOut` (bits of GLStatePart) are not kept: their changes outlive the save.
  void SaveState(std::unique_ptr<GLSavedState>& saved, std::uint32_t leftOut = 0);
  // Puts the parts of a saved state that changed since back; `saved` then holds nothing
  // until the next save.
  void RestoreState(GLSavedState& saved);
  // Counts for tests: parts of the state copied into saves.
  std::uint64_t StatePartsSaved() const { return partsSaved_; }
  // A resource is going away: forget GL bindings the device's caches still name.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);
  void ForgetRenderbuffer(GLuint renderbuffer);
  // Reads the pixels of a colour surface that lives in GL (rows top first) as `format`
  // (D3DFMT_A8R8G8B8 or the surface's own format) into memory with the given pitch.
  bool ReadSurface(GLSurface* surface, const RECT& rect, D3DFORMAT format, void* data, UINT pitch);
  // Writes pixels back into a GL colour surface (a locked render target or back buffer).
  bool WriteSurface(GLSurface* surface, const RECT& rect, const void* data, UINT pitch);
  // Selects the scratch texture unit for uploads (making the context current first).
  void TouchTextureUnit();
  // Makes the device's context current again when something else (the adapter query's
  // short-lived context, another window) left a different one current. Once the device's
  // window is gone the device is lost, and the context is made current on a hidden window
  // instead so that resources can still be made and freed. A pending batch of draws is drawn
  // first: whatever the caller does next with GL comes after it.
  void EnsureCurrent();
  // The same, leaving the pending batch pending: for GL work that cannot change what the batch
  // draws (uploads into vertex and index buffers, whose draws copied their vertices).
  void EnsureCurrentKeepingBatch();
  // Whether draws may be merged (the picture is the same either way).
  void SetBatching(bool enabled);
  // PlatformSetStateSkipping (D3D9Device.h).
  void SetStateSkipping(bool enabled);
  // Draws the pending batch, if there is one (making the context current for it).
  void DrawPendingBatch();
  // Counts for tests and benchmarks: GL draw calls issued, draws merged into batches, and
  // GL state calls the state cache sent.
  std::uint64_t GLDrawsIssued() const { return drawsIssued_; }
  std::uint64_t DrawsBatched() const { return batch_.DrawsMerged(); }
  // What the stream rings (its own and the batches') did, summed.
  ST_STREAM_RING_COUNTS StreamRingCounts() const;
  std::uint64_t GLStateCallsSent() const { return cache_.CallsSent(); }
  // The live device whose context answers the adapter's questions (null: none).
  static GLDevice* Live() { return live_; }

 private:
  GLDevice() = default;
  ~GLDevice();

  enum class Loss { None, Lost, NotReset };

  bool Initialise(HWND hwnd, D3DPRESENT_PARAMETERS* parameters, HRESULT* result);
  HRESULT CreateBackBuffer(const D3DPRESENT_PARAMETERS& parameters);
  // A full-screen request (Windowed false) puts the window in full screen at a display mode
  // of the back buffer's size; a windowed one takes it out of full screen.
  static void ApplyWindowMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters);
  void DestroyBackBuffer();
  void ResetStateToDefaults();
  static void ReleaseStateBindings(GLDeviceState& state);
  friend class GLSavedState;
  void CheckWindowSize();
  static int EventWatch(void* userData, SDL_Event* event);
  // The device's window while it lives; null once it has been destroyed (the handle may by
  // then name another window, which the window ID tells apart).
  SDL_Window* LiveWindow() const;
  // Makes the context current: on the window while it lives, else on a hidden window of the
  // same attributes. False when neither works.
  bool MakeContextCurrent();
  // True when draws are to be skipped: the device is lost (a destroyed window loses it).
  bool Lost();

  // State changes (GLDeviceState.cpp): what must reach GL again after a state changed.
  void MarkRenderStateDirty(D3DRENDERSTATETYPE state);
  void MarkStageStateDirty(D3DTEXTURESTAGESTATETYPE type);
  void MarkTextureDirty(DWORD stage, const GLTexture* before, const GLTexture* after);
  // Marks what differs in a part between two states (the current one and one about to
  // replace it).
  void MarkPartDifferences(const GLDeviceState& from, const GLDeviceState& to, GLStatePart part);

  // Saves (GLDeviceSave.cpp). Called before a part of the state changes: open saves that
  // have not copied it yet copy it.
  void BeforeChange(GLStatePart part) {
    if (!openSaves_.empty()) CopyPartIntoSaves(part);
  }
  // The same for a render, stage or sampler state (its number, NumberedState).
  void BeforeChange(unsigned numberedState) {
    if (!openSaves_.empty()) LogStateIntoSaves(numberedState);
  }
  void BeforeChangingEverything();
  void CopyPartIntoSaves(GLStatePart part);
  void LogStateIntoSaves(unsigned numberedState);
  void MarkNumberedStateDirty(unsigned numberedState);
  // Lets a save's copies go and takes it off the open saves.
  void CloseSave(GLSavedState& saved);
  static void CopyPart(GLDeviceState& to, const GLDeviceState& from, GLStatePart part);
  static void AddPartBindings(const GLDeviceState& state, GLStatePart part);
  static void ReleasePartBindings(GLDeviceState& state, GLStatePart part);
  void MarkAllGLStateDirty();
  // GL state was changed behind the cache's back: nothing of it is known any more.
  void ForgetGLState();

  // State application (GLDeviceApply.cpp, GLDeviceUniforms.cpp). batched: the draw joins a
  // batch (its transform comes with the vertices).
  bool PrepareDraw(bool batched);
  void ApplyTargets();
  void ApplyViewport();
  void ApplyRaster();
  void ApplySamplers();
  void ApplyTextures();
  bool ApplyProgram(bool batched);
  void UploadUniforms();
  void UpdateDerivedTransforms();
  // Points the vertex array at the vertices: stream 0 in `buffer` (the FVF's layout, or a
  // declaration that reads stream 0 only). False when the layout does not fit the stride.
  bool ApplyVertexInput(GLuint buffer, UINT offset, UINT stride);
  // Vertex declarations (GLDeviceVertices.cpp). The inputs the current layout feeds.
  GLVertexInputs CurrentInputs() const;
  // The streams the current declaration reads, checked: each bound, its stride holding the
  // declaration's elements and, for count > 0, vertices first .. first + count - 1 inside
  // its buffer. False when one is not.
  bool DeclarationStreams(UINT first, UINT count, GLStreamInput streams[D3D_MAX_STREAMS]) const;
  // Points the vertex array at the declaration's streams (only changes are sent).
  void ApplyDeclarationInput(const GLStreamInput streams[D3D_MAX_STREAMS]);

  // Draws (GLDeviceDraw.cpp). DrawVertices draws `count` vertices of `stride` bytes, which
  // lie in memory at `vertices` or else in the vertex buffer `source` from `offset`
  // (startVertex: the first one's index there). A batched draw reads a buffer's vertices in
  // memory (its copy, made then), an unbatched one from GL.
  HRESULT DrawVertices(D3DPRIMITIVETYPE type, UINT count, UINT stride, const std::uint8_t* vertices,
                       GLVertexBuffer* source, UINT offset, UINT startVertex);
  HRESULT DrawFromStreams(D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount, bool indexed, GLenum indexType,
                          std::uintptr_t indexOffset, INT baseVertex);
  DWORD FogMode() const;
  bool BatchCarriesMatrix() const;
  bool Batchable(D3DPRIMITIVETYPE type, UINT count, UINT stride) const;
  void FlushBatch();

  // Presentation: the back buffer copied into the window, straight (by the window copy at the
  // same size, scaled by a blit otherwise) or through the gamma ramp.
  void BlitToWindow(int width, int height);
  void DrawPresentPass(int width, int height);

  ULONG refs_ = 1;
  HWND hwnd_ = nullptr;
  // The window is looked up by handle on every use (it may be destroyed before the device);
  // its SDL ID tells it from a later window at the same handle.
  std::uint32_t windowId_ = 0;
  void* context_ = nullptr;
  // `gl` was loaded for this device's context (false: no GL call may be made).
  bool glLoaded_ = false;
  // The device holds a reference on SDL's GL driver (SDL_GL_LoadLibrary).
  bool glLibraryHeld_ = false;
  // The hidden window the context is made current on once the device's window is gone
  // (0: none made); by ID, since SDL's shutdown may already have destroyed it.
  std::uint32_t fallbackWindowId_ = 0;
  // Set in the destructor once the context is current (or cannot be): EnsureCurrent, which
  // freed resources call, then does nothing.
  bool tearingDown_ = false;
  D3DPRESENT_PARAMETERS parameters_{};
  int windowWidth_ = 0, windowHeight_ = 0;
  Loss loss_ = Loss::None;
  bool inScene_ = false;
  bool eventWatch_ = false;
  int resourceCounts_[4] = {};
  ST_BUFFER_COUNTS bufferCounts_;
  std::vector<std::uint8_t> spareStaging_;
  std::uint64_t presents_ = 0;

  GLSurface* backBuffer_ = nullptr;
  GLSurface* autoDepth_ = nullptr;
  GLSurface* renderTarget_ = nullptr;  // binding
  GLSurface* depthStencil_ = nullptr;  // binding

  GLDeviceState state_;
  std::vector<GLSavedState*> openSaves_;
  std::uint64_t partsSaved_ = 0;
  D3DGAMMARAMP gamma_{};
  bool gammaIdentity_ = true;
  bool gammaPassReady_ = false;  // the gamma pass has been drawn once (its shaders are compiled)

  std::unique_ptr<GLProgramCache> programs_;

  // GL objects of the device.
  GLuint vao_ = 0;
  GLuint drawFbo_ = 0;
  GLuint readFbo_ = 0;
  CGLSamplerPool samplerPool_;  // the sampler objects the units bind
  // Vertices and indices drawn from memory (DrawPrimitiveUP and the like).
  CGLStreamRing streamVertices_{1u << 20};
  CGLStreamRing streamIndices_{1u << 18};
  GLuint gammaLut_ = 0;
  GLuint presentProgram_ = 0;
  CGLWindowCopy windowCopy_;  // the back buffer into the window at the same size
  GLuint presentVao_ = 0;
  GLuint blitFbo_ = 0;
  GLint presentLutLocation_ = -1;

  // What GL holds now (to skip repeated calls) and what must be sent again.
  bool dirtyTargets_ = true, dirtyViewport_ = true, dirtyRaster_ = true, dirtyProgram_ = true;
  bool dirtyVertexInput_ = true;
  std::uint32_t dirtySamplers_ = 0xFFFFFFFFu, dirtyTextures_ = 0xFFFFFFFFu;
  std::uint64_t stamps_[kGroupCount] = {};
  GLProgram* program_ = nullptr;
  // The effect parameters program_ reads: the current pass's (programs are shared by the
  // effects whose stages have the same text), null for the fixed function.
  const GLEffectUniforms* programUniforms_ = nullptr;
  bool programBatched_ = false;
  CGLStateCache cache_;
  CGLDrawBatch batch_;
  std::uint64_t drawsIssued_ = 0;
  GLuint attribBuffer_ = 0;
  UINT attribOffset_ = 0, attribStride_ = 0;
  DWORD attribFvf_ = 0xFFFFFFFFu;
  // The declaration and streams the vertex array points at (null: an FVF layout or nothing).
  const GLVertexDeclaration* attribDeclaration_ = nullptr;
  GLStreamInput attribStreams_[D3D_MAX_STREAMS] = {};
  CGLVertexArrayState vertexArray_;  // what vao_ holds (a new one has no attribute enabled)
  bool skipState_ = true;  // SetStateSkipping
  // Where streamed vertices of that stride go in the ring and where the attributes read from:
  // a whole vertex of the ring, read from its start (the draw starts at a base vertex); with
  // skipping off 16 bytes, read from where they are.
  std::size_t StreamAlignment(UINT stride) const;
  GLuint boundIndexBuffer_ = 0;
  GLuint attachedColour_ = 0, attachedDepth_ = 0;
  GLint attachedLevel_ = 0;
  std::string lastLinkError_;
  std::string keyText_;  // a fixed-function shader's key, written for each program choice
  bool attachedDepthStencil_ = false;
  int targetWidth_ = 0, targetHeight_ = 0;
  // Derived transforms (world * view, ...), kept with the transforms group.
  D3DMATRIX worldView_{}, viewProj_{}, worldViewProj_{};
  float normalMatrix_[9] = {};
  bool derivedDirty_ = true;
  bool batching_ = true;
  // SetSoftwareVertexProcessing's flag (every vertex is processed the same way here).
  bool softwareVertexProcessing_ = false;
  // SetVertexShaderConstantF's registers (d3d_VSConstant in GLSL).
  float vsConstants_[kVSConstantRegisters][4] = {};
  static inline GLDevice* live_ = nullptr;
};
