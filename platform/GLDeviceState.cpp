// The device's state: the Set*/Get* calls, defaults, saving and restoring it for effects,
// and what each change leaves to be sent to GL again.
#include <algorithm>
#include <cstring>

#include "platform/D3DX9Math.h"
#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLSurface.h"
#include "platform/GLTexture.h"

namespace {

D3DMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

// --- What changes send again ----------------------------------------------------------------------

void GLDevice::MarkRenderStateDirty(D3DRENDERSTATETYPE state) {
  // Sorts a change by what it affects. A flag makes the program or the raster state be looked at
  // again, while a new stamp shows that a group of uniforms has newer values. A state may need
  // several: fog modes change the generated shader as well as the values it reads.
  switch (state) {
    case D3DRS_LIGHTING:
      dirtyProgram_ = true;  // the lighting uniforms themselves do not change with it
      break;
    case D3DRS_AMBIENT: case D3DRS_COLORVERTEX: case D3DRS_LOCALVIEWER: case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE: case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE: case D3DRS_RANGEFOGENABLE:
      stamps_[kGroupLighting] = NextStamp();
      break;
    case D3DRS_SPECULARENABLE:
      dirtyProgram_ = true;  // the generated pixel shader adds specular only when it is on
      stamps_[kGroupLighting] = NextStamp();
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_ALPHATESTENABLE:
      dirtyProgram_ = true;  // ... and tests alpha only when that is on
      stamps_[kGroupPixel] = NextStamp();
      break;
    // These are values the pixel shader reads, so the same program can stay in use.
    case D3DRS_TEXTUREFACTOR: case D3DRS_ALPHAREF: case D3DRS_ALPHAFUNC: case D3DRS_FOGCOLOR:
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_FOGENABLE: case D3DRS_FOGTABLEMODE: case D3DRS_FOGVERTEXMODE:
      dirtyProgram_ = true;  // ... and fogs only then
      stamps_[kGroupFog] = NextStamp();
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY:
      stamps_[kGroupFog] = NextStamp();
      stamps_[kGroupPixel] = NextStamp();
      break;
    case D3DRS_VERTEXBLEND:
      dirtyProgram_ = true;  // the generated vertex shader tweens only while it is on
      break;
    case D3DRS_CLIPPLANEENABLE:
      dirtyRaster_ = true;                      // the clip distances GL uses
      stamps_[kGroupTransforms] = NextStamp();  // ... and the planes of the shaders
      break;
    case D3DRS_TWEENFACTOR:
      stamps_[kGroupTween] = NextStamp();
      break;
    // Every state not named above is taken to be raster state, such as blending, depth and
    // culling. A state that shaders come to depend on needs a case of its own.
    default:
      dirtyRaster_ = true;
      break;
  }
}

// The stage constant is a value given to the shader; the other stage states are treated as shaping
// the shader itself.
void GLDevice::MarkStageStateDirty(D3DTEXTURESTAGESTATETYPE type) {
  if (type == D3DTSS_CONSTANT)
    stamps_[kGroupPixel] = NextStamp();
  else
    dirtyProgram_ = true;
}

// Exchanging one texture for another keeps the program, while going from none to one, or back, may
// need a different one. Units beyond the texture stages are not read by the generated shader, so
// they only have their texture bit set: unit 3 sets bit value 8.
void GLDevice::MarkTextureDirty(DWORD stage, const GLTexture* before, const GLTexture* after) {
  // The generated pixel shader reads a stage's texture only when there is one.
  if ((before == nullptr) != (after == nullptr) && stage < D3D_MAX_TEXTURE_STAGES) dirtyProgram_ = true;
  dirtyTextures_ |= 1u << stage;
}

// --- Fixed-function state ------------------------------------------------------------------------

void GLDevice::ResetStateToDefaults() {
  // Open saves must copy the old values, and add their own bindings, before the next line releases
  // those of the current state.
  BeforeChangingEverything();
  ReleaseStateBindings(state_);
  GLDeviceState& s = state_;
  // Everything starts at zero, so the list below names just the defaults that need a value of
  // their own, with a few zeros spelled out.
  std::fill(std::begin(s.renderStates), std::end(s.renderStates), 0u);
  // Zero stands for the default frequency of 1; GetStreamSourceFreq translates it back.
  std::fill(std::begin(s.streamFrequencies), std::end(s.streamFrequencies), 0u);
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
  // Render states are DWORDs, so floats are stored by their bits: 1.0f is 0x3F800000.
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
    // Only stage 0 is active by default; a disabled colour operation ends the chain of stages.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set of its own number.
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
  softwareVertexProcessing_ = false;
  std::memset(vsConstants_, 0, sizeof vsConstants_);

  // The device holds one binding on each of its targets. Either may be null, for instance when
  // there is no automatic depth surface.
  if (renderTarget_ != nullptr) renderTarget_->ReleaseSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->ReleaseSurfaceBinding();
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  if (renderTarget_ != nullptr) renderTarget_->AddSurfaceBinding();
  if (depthStencil_ != nullptr) depthStencil_->AddSurfaceBinding();
  // The viewport and scissor cover the whole back buffer, which has just become the target.
  s.viewport = D3DVIEWPORT9{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
  s.scissor = RECT{0, 0, static_cast<LONG>(parameters_.BackBufferWidth), static_cast<LONG>(parameters_.BackBufferHeight)};
  MarkAllGLStateDirty();
}

// Makes the next draw send everything, whatever it last sent. It leaves the records of what GL has
// bound alone; ForgetGLState drops those as well.
void GLDevice::MarkAllGLStateDirty() {
  dirtyTargets_ = dirtyViewport_ = dirtyRaster_ = dirtyProgram_ = dirtyVertexInput_ = true;
  dirtySamplers_ = dirtyTextures_ = 0xFFFFFFFFu;
  for (std::uint64_t& stamp : stamps_) stamp = NextStamp();
  derivedDirty_ = true;
  // Without a current program the next draw cannot take the last one for granted.
  program_ = nullptr;
}

// For when GL's own state no longer matches the device's records of it. Marking the state dirty
// would not be enough: comparisons with old records could still skip a bind that is needed.
void GLDevice::ForgetGLState() {
  cache_.Forget();
  attribBuffer_ = 0;
  attribFvf_ = 0xFFFFFFFFu;
  // This value stands for an unknown binding, so the comparison with a real buffer name fails and
  // the buffer is bound again. Zero would not do, as it is GL's name for no buffer.
  boundIndexBuffer_ = 0xFFFFFFFFu;
  attachedColour_ = attachedDepth_ = 0xFFFFFFFFu;
  MarkAllGLStateDirty();
}

HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  const bool texture = state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7;
  // Only the matrices handled below are copied into saves; other states fall through to the
  // refusal with nothing changed.
  if (texture || state == D3DTS_WORLD || state == D3DTS_VIEW || state == D3DTS_PROJECTION)
    BeforeChange(texture ? kPartTextureTransforms : kPartTransforms);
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
        // Stage 0's matrix is uploaded with the transforms (d3d_Texture0).
        if (state == D3DTS_TEXTURE0) stamps_[kGroupTransforms] = NextStamp();
        // Returns before the lines below because texture matrices have no part in the world, view
        // and projection products.
        return D3D_OK;
      }
      return D3DERR_INVALIDCALL;
  }
  // Reached for world, view and projection, each of which goes into the derived matrices.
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

// Reads the current matrix, multiplies it and sets the result through SetTransform, so that saves
// and dirty marks are taken care of there.
HRESULT GLDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX current{};
  if (matrix == nullptr || FAILED(GetTransform(state, &current))) return D3DERR_INVALIDCALL;
  // The new matrix stands on the left and, with row vectors, applies first. If the current one
  // scales by 2 and the new one moves x by 3, x = 1 becomes (1 + 3) * 2 = 8.
  const D3DMATRIX product = D3DXMATRIX(*matrix) * D3DXMATRIX(current);
  return SetTransform(state, &product);
}

// An empty viewport, or one that reaches past the render target, is refused and the old one stays.
// On a target 800 wide, X = 100 allows a width of 700 but not 701.
HRESULT GLDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  if (renderTarget_ != nullptr &&
      (viewport->X + viewport->Width > renderTarget_->Width() || viewport->Y + viewport->Height > renderTarget_->Height()))
    return D3DERR_INVALIDCALL;
  BeforeChange(kPartViewport);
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
  BeforeChange(kPartMaterial);
  state_.material = *material;
  // The material is sent with the lighting uniforms.
  stamps_[kGroupLighting] = NextStamp();
  return D3D_OK;
}

HRESULT GLDevice::GetMaterial(D3DMATERIAL9* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

// Stores the light under its index, making an entry if there is none. A light that exists keeps
// its enabled flag, which is LightEnable's to change.
HRESULT GLDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (light == nullptr) return D3DERR_INVALIDCALL;
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  BeforeChange(kPartLights);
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
  // The copy comes before the lookup because an unknown index adds an entry to the map even before
  // the light is switched on.
  BeforeChange(kPartLights);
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
    // The light itself is left out of the count, so enabling one that is already on succeeds even
    // at the limit. Only a light beyond D3D_MAX_LIGHTS is refused.
    for (const auto& [i, l] : state_.lights)
      if (l.enabled && i != index) ++on;
    if (on >= static_cast<int>(D3D_MAX_LIGHTS)) return D3DERR_INVALIDCALL;
  }
  it->second.enabled = enable != FALSE;
  stamps_[kGroupLighting] = NextStamp();
  return D3D_OK;
}

// An index that neither SetLight nor LightEnable has seen has no entry and is refused rather than
// reported as off.
HRESULT GLDevice::GetLightEnable(DWORD index, BOOL* enable) {
  if (enable == nullptr) return D3DERR_INVALIDCALL;
  const auto it = state_.lights.find(index);
  if (it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
  // Setting the value a state already has copies nothing into saves and marks nothing for sending.
  if (state_.renderStates[state] == value) return D3D_OK;
  // Has to come before the assignment, since saves read the old value out of state_.
  BeforeChange(static_cast<unsigned>(state));
  state_.renderStates[state] = value;
  MarkRenderStateDirty(state);
  return D3D_OK;
}

HRESULT GLDevice::SetClipPlane(DWORD index, const float* plane) {
  if (plane == nullptr || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  // A plane is four floats, the coefficients of its equation.
  std::copy(plane, plane + 4, state_.clipPlanes[index]);
  stamps_[kGroupTransforms] = NextStamp();  // uploaded with the transforms it depends on
  return D3D_OK;
}

HRESULT GLDevice::GetClipPlane(DWORD index, float* plane) {
  if (plane == nullptr || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::copy(state_.clipPlanes[index], state_.clipPlanes[index] + 4, plane);
  return D3D_OK;
}

HRESULT GLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (value == nullptr || state >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[state];
  return D3D_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
  // The common case of setting the same texture again ends here, before the cost of the
  // dynamic_cast.
  if (texture != nullptr && texture == static_cast<IDirect3DBaseTexture9*>(state_.textures[stage])) return D3D_OK;
  GLTexture* t = nullptr;
  if (texture != nullptr) {
    t = dynamic_cast<GLTexture*>(texture);
    // A texture of another implementation, or one kept only in memory, cannot be bound for
    // drawing.
    if (t == nullptr || t->InMemoryOnly()) return D3DERR_INVALIDCALL;
  }
  GLTexture*& slot = state_.textures[stage];
  if (slot == t) return D3D_OK;
  BeforeChange(kPartTextures);
  // Needs both the old and the new pointer, so it runs before the slot is overwritten.
  MarkTextureDirty(stage, slot, t);
  if (t != nullptr) t->AddBinding();
  GLTexture* previous = slot;
  // The slot already names the new texture when the old one is released, so it never points at a
  // texture that the release may have ended.
  slot = t;
  if (previous != nullptr) previous->ReleaseBinding();
  return D3D_OK;
}

HRESULT GLDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (texture == nullptr || stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
  GLTexture* t = state_.textures[stage];
  // By COM rules the caller receives a reference of its own and must release it. An empty stage
  // gives null and success.
  if (t != nullptr) t->AddRef();
  *texture = t;
  return D3D_OK;
}

HRESULT GLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= D3D_MAX_TEXTURE_STAGES || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (state_.stageStates[stage][type] == value) return D3D_OK;
  // The flat number must follow the layout that MarkNumberedStateDirty takes apart: stage 2, type
  // 1 is the base plus 2 * D3DTSS_STATE_COUNT + 1.
  BeforeChange(kStageStateBase + stage * D3DTSS_STATE_COUNT + type);
  state_.stageStates[stage][type] = value;
  MarkStageStateDirty(type);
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
  BeforeChange(kSamplerStateBase + sampler * D3DSAMP_STATE_COUNT + type);
  state_.samplerStates[sampler][type] = value;
  // One bit for each sampler, whichever of its states changed.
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
  BeforeChange(kPartScissor);
  state_.scissor = *rect;
  dirtyRaster_ = true;
  return D3D_OK;
}

HRESULT GLDevice::GetScissorRect(RECT* rect) {
  if (rect == nullptr) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

// Sets the vertex format and ends the use of any declaration.
HRESULT GLDevice::SetFVF(DWORD fvf) {
  // The same FVF is still a change while a declaration is set, because the declaration has to go.
  if (state_.fvf == fvf && state_.declaration == nullptr) return D3D_OK;
  BeforeChange(kPartLayout);
  // The FVF replaces a declaration as the layout.
  GLVertexDeclaration* declaration = state_.declaration;
  state_.declaration = nullptr;
  state_.fvf = fvf;
  // The binding is released once the state no longer points at the declaration.
  if (declaration != nullptr) declaration->ReleaseBinding();
  dirtyProgram_ = dirtyVertexInput_ = true;
  stamps_[kGroupLighting] = NextStamp();  // material sources depend on the vertex colours
  return D3D_OK;
}

HRESULT GLDevice::GetFVF(DWORD* fvf) {
  if (fvf == nullptr) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

// Binds a buffer, or none, to a stream. The range is not checked here but at the draw, when the
// vertex count is known.
HRESULT GLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) {
  if (stream >= D3D_MAX_STREAMS) return D3DERR_INVALIDCALL;
  // The layer's vertex buffers are its only ones (a cast that checks costs more than a draw's
  // state comparison, and this call comes with every draw).
  GLVertexBuffer* b = static_cast<GLVertexBuffer*>(buffer);
  BeforeChange(kPartStreams);
  GLStreamSource& s = state_.streams[stream];
  // The new binding is added before the old one is released, so setting the same buffer again
  // cannot bring its count to zero in between.
  if (b != nullptr) b->AddBinding();
  if (s.buffer != nullptr) s.buffer->ReleaseBinding();
  s = GLStreamSource{b, offsetInBytes, stride};
  // A declaration may read every stream; an FVF reads stream 0.
  if (stream == 0 || state_.declaration != nullptr) dirtyVertexInput_ = true;
  return D3D_OK;
}

// All three outputs are required. A buffer that is returned carries a new reference for the
// caller.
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

HRESULT GLDevice::SetStreamSourceFreq(UINT stream, UINT setting) {
  constexpr UINT kFlags = D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA;
  // The top bits say how the stream is used and the rest is a count. Instance data is refused
  // below, alone or combined with the other flag; a plain count or indexed data is accepted if the
  // count is not zero.
  const UINT flags = setting & kFlags, count = setting & ~kFlags;
  if (stream >= D3D_MAX_STREAMS || count == 0) return D3DERR_INVALIDCALL;
  if (flags != 0 && flags != D3DSTREAMSOURCE_INDEXEDDATA) return D3DERR_INVALIDCALL;
  // Drawing does not depend on the setting: the indexed-data copies are in the buffers.
  state_.streamFrequencies[stream] = setting == 1 ? 0 : setting;
  return D3D_OK;
}

HRESULT GLDevice::GetStreamSourceFreq(UINT stream, UINT* setting) {
  if (stream >= D3D_MAX_STREAMS || setting == nullptr) return D3DERR_INVALIDCALL;
  // A setting of 1 is stored as 0, so a stream never set and one set to 1 both read back as 1.
  const UINT stored = state_.streamFrequencies[stream];
  *setting = stored == 0 ? 1 : stored;
  return D3D_OK;
}

// No dirty mark is needed: indexed draws compare the buffer's name with the bound one each time.
HRESULT GLDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
  GLIndexBuffer* b = nullptr;
  if (indices != nullptr) {
    b = dynamic_cast<GLIndexBuffer*>(indices);
    if (b == nullptr) return D3DERR_INVALIDCALL;
  }
  BeforeChange(kPartIndices);
  // As with the streams, adding before releasing keeps a buffer that is set again from losing its
  // last binding.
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

// Sets both shaders as a pair; either may be null. Pointers are compared, not contents, so equal
// code in another object counts as a change.
void GLDevice::SetEffectShaders(std::shared_ptr<GLShaderStage> vertex, std::shared_ptr<GLShaderStage> pixel) {
  if (state_.vertexShader == vertex && state_.pixelShader == pixel) return;
  // Saves copy the old shared pointers here, which keeps those shaders alive after the assignments
  // replace them.
  BeforeChange(kPartShaders);
  state_.vertexShader = std::move(vertex);
  state_.pixelShader = std::move(pixel);
  dirtyProgram_ = true;
}
