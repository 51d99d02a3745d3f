#pragma once
// The rendering device: the Direct3D 9 device calls the engine makes, implemented over an
// OpenGL 3.3 core context on the game's window. Engine code includes this header for the
// device, its resources and their constants (the adapter query is platform/D3D9.h).
//
// Conventions kept at this interface, whatever GL does underneath:
// - matrices are row-major with row vectors (v * M), left-handed; clip depth runs 0..1;
// - pixel centres sit on integer coordinates (a pre-transformed vertex at (0, 0) is the
//   centre of the top-left pixel), and rows of every image run top to bottom;
// - fixed-function state (transforms, lights, material, texture stages, alpha test, fog)
//   is drawn by shaders the layer generates; effects (platform/D3DX9Effect.h) may supply
//   their own GLSL instead.
// docs/device-layer.md lists every call and how it maps to GL.
#include "platform/D3D9.h"
#include "platform/D3D9Defs.h"
#include "platform/D3D9Resources.h"

class IDirect3DDevice9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // --- Device state and presentation ---------------------------------------------------------
  // D3D_OK, D3DERR_DEVICELOST (just lost: wait) or D3DERR_DEVICENOTRESET (Reset may be called).
  virtual HRESULT TestCooperativeLevel() = 0;
  // Recreates the back buffer (and its depth buffer) with the new parameters and puts every
  // state back to its default. Fails with D3DERR_INVALIDCALL while default-pool resources
  // (textures, buffers, surfaces of D3DPOOL_DEFAULT, and held back-buffer references) exist.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* presentParameters) = 0;
  // Shows the back buffer in the window (scaled to the window's size). D3DERR_DEVICELOST while
  // the device is lost. The rectangles, window override and region are not supported (null).
  virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const void* dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** backBuffer) = 0;
  virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
  // The ramp is applied when the back buffer is shown (the back buffer itself, and what is
  // read back from it, stays unchanged).
  virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
  virtual void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) = 0;

  // --- Resources ---------------------------------------------------------------------------
  // levels 0: the whole chain down to 1x1. usage D3DUSAGE_RENDERTARGET makes a texture that
  // SetRenderTarget can draw into (level 0; default pool only). D3DPOOL_SYSTEMMEM textures live
  // in memory only: they are sources of UpdateTexture and cannot be drawn with.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) = 0;
  // format D3DFMT_INDEX16 or D3DFMT_INDEX32.
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                                     HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                            BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
  // A surface in memory (D3DPOOL_SYSTEMMEM or D3DPOOL_SCRATCH): a target of GetRenderTargetData.
  virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
  // Copies every level of a system-memory texture into a texture of the same format and size
  // (levels beyond the destination's count are skipped; the source may have more top levels).
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) = 0;
  // Copies a render target (or the back buffer) into a system-memory surface of its size.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
  // Copies (and scales) between colour surfaces that can be drawn into.
  virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter) = 0;

  // --- Targets -------------------------------------------------------------------------------
  // Only index 0. Setting a target also sets the viewport to the whole target.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;

  // --- Frame -----------------------------------------------------------------------------------
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Clears the viewport (or the given rectangles within it); colour write masks do not apply.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;

  // --- Fixed-function state --------------------------------------------------------------------
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  // matrix * current (the current matrix is applied after the given one).
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
  // Any index may be set; up to D3D_MAX_LIGHTS lights are on at once. Enabling an index that
  // was never set gives a white directional light along +z.
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  // User clip plane i (below the caps' MaxUserClipPlanes) as (a, b, c, d) in world space:
  // with bit i of D3DRS_CLIPPLANEENABLE set, only points where a x + b y + c z + d >= 0 are
  // drawn.
  virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetScissorRect(const RECT* rect) = 0;
  virtual HRESULT GetScissorRect(RECT* rect) = 0;

  // --- Vertices and drawing ------------------------------------------------------------------
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT GetFVF(DWORD* fvf) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                                  UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetInBytes,
                                  UINT* stride) = 0;
  // Stream frequencies. Accepted: 1 (the default: one pass over the stream) and
  // D3DSTREAMSOURCE_INDEXEDDATA | n with n >= 1 on any stream. Repeated geometry is baked into
  // the buffers here (each copy placed by its own vertices), so an indexed-data frequency
  // draws as one plain indexed draw over the bound buffers. Refused (D3DERR_INVALIDCALL),
  // nothing stored: a stream of D3D_MAX_STREAMS or more, a count of 0, both flags together,
  // and D3DSTREAMSOURCE_INSTANCEDATA on any stream (instancing is not drawn, so it is refused
  // rather than drawn as something else). Reset puts 1 back on every stream.
  virtual HRESULT SetStreamSourceFreq(UINT stream, UINT setting) = 0;
  virtual HRESULT GetStreamSourceFreq(UINT stream, UINT* setting) = 0;
  // Vertex declarations: each element names its stream, its offset in that stream's vertex,
  // its type and its usage (POSITION0/1, NORMAL0/1, COLOR0/1, TEXCOORD0-7 and PSIZE are read;
  // other usages are accepted and not read). Refused (D3DERR_INVALIDCALL): a stream of
  // D3D_MAX_STREAMS or more, an unknown type, method or usage, a usage and index given twice,
  // no D3DDECL_END() within 64 elements. The declaration is reference counted and keeps its
  // device alive.
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
  // D3DQUERYTYPE_OCCLUSION only (else D3DERR_NOTAVAILABLE). With query null, whether the
  // type is supported. The query survives Reset.
  virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;
  // The declaration replaces the FVF as the vertex layout (GetFVF then reads 0); SetFVF
  // replaces it again. Each stream the declaration reads comes from its own SetStreamSource
  // buffer, offset and stride. A set declaration stays alive until it is replaced.
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  // The current declaration with one more reference (null when an FVF is the layout).
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
  // Stored and read back only: every vertex is processed the same way here.
  virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;
  virtual BOOL GetSoftwareVertexProcessing() = 0;
  // Only null (the fixed-function pipeline, or an effect's shaders) is accepted.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  // The float4 constant registers 0..95 that effect vertex shaders read as d3d_VSConstant[]:
  // `count` registers from startRegister, 4 floats each. A range beyond register 95 is
  // refused and nothing is written.
  virtual HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT count) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9** indices) = 0;
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // Vertex i of the draw is baseVertexIndex + index[startIndex + i]; minVertexIndex and
  // numVertices describe the range used and are not needed here.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
  // Draws from memory; stream 0 and the index buffer are unset afterwards.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                  UINT vertexStride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                         const void* vertexData, UINT vertexStride) = 0;

 protected:
  virtual ~IDirect3DDevice9() = default;
};

// Makes the device lost, as a real device is when the display is taken away: the next
// TestCooperativeLevel returns D3DERR_DEVICELOST, the ones after D3DERR_DEVICENOTRESET until a
// Reset succeeds; Present fails with D3DERR_DEVICELOST meanwhile. A change of the window's
// size does the same. For the engine's lost/reset path and its tests.
void PlatformSimulateDeviceLoss(IDirect3DDevice9* device);

// Whether the device may merge consecutive draws of identical state into one GL draw (on by
// default; the picture is the same either way). For tests and benchmarks that compare both.
void PlatformSetDrawBatching(IDirect3DDevice9* device, bool enabled);

// Whether the device leaves out the GL state calls a draw would repeat: a sampler object per
// set of sampling parameters (instead of setting the unit's own object's parameters), vertex
// attributes pointed only when they change, and streamed vertices read from a base vertex
// (on by default; the picture is the same either way). For tests that compare both.
void PlatformSetStateSkipping(IDirect3DDevice9* device, bool enabled);
