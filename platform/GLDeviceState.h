#pragma once
// The state that the device's Set* calls change and effects save and restore.
// Platform-internal.
#include <map>
#include <memory>

#include "platform/D3D9Device.h"
#include "platform/GLShaders.h"

class GLTexture;
class GLVertexBuffer;
class GLIndexBuffer;
class GLVertexDeclaration;

// Texture units (samplers) and fixed-function stages the device keeps state for.
constexpr DWORD kMaxSamplers = 16;
// User clip planes (gl_ClipDistance 0 .. kMaxClipPlanes - 1).
constexpr DWORD kMaxClipPlanes = 2;

struct GLStreamSource {
  GLVertexBuffer* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

struct GLLightSlot {
  D3DLIGHT9 light{};
  bool enabled = false;
};

// The state that Set* calls change and effects may save and restore. Pointers are bindings
// (GLResource::AddBinding) while they sit in the device's current state.
struct GLDeviceState {
  DWORD renderStates[D3DRS_STATE_COUNT] = {};
  DWORD stageStates[D3D_MAX_TEXTURE_STAGES][D3DTSS_STATE_COUNT] = {};
  DWORD samplerStates[kMaxSamplers][D3DSAMP_STATE_COUNT] = {};
  GLTexture* textures[kMaxSamplers] = {};
  D3DMATRIX world{}, view{}, projection{};
  D3DMATRIX textureTransforms[D3D_MAX_TEXTURE_STAGES] = {};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};
  D3DMATERIAL9 material{};
  float clipPlanes[kMaxClipPlanes][4] = {};  // world space (a, b, c, d)
  std::map<DWORD, GLLightSlot> lights;
  // The vertex layout: an FVF code, or a declaration (the FVF then reads 0).
  DWORD fvf = 0;
  GLVertexDeclaration* declaration = nullptr;
  GLStreamSource streams[D3D_MAX_STREAMS];
  // SetStreamSourceFreq's settings; 0 stands for the default 1, so a fresh state holds it.
  UINT streamFrequencies[D3D_MAX_STREAMS] = {};
  GLIndexBuffer* indices = nullptr;
  // Shaders an effect pass set (null: fixed function).
  std::shared_ptr<GLShaderStage> vertexShader, pixelShader;
};


// The parts of the state that a save copies one by one: an open save copies a part just
// before its first change, and its restore puts back only the parts it copied. The render,
// stage and sampler states are saved one state at a time instead (below).
enum GLStatePart : unsigned {
  kPartTextures,
  kPartTransforms,  // world, view, projection
  kPartTextureTransforms,
  kPartViewport,
  kPartScissor,
  kPartMaterial,
  kPartLights,
  kPartLayout,  // the FVF and the declaration
  kPartStreams,
  kPartIndices,
  kPartShaders,
  kPartCount,
};

// The render, stage and sampler states in one numbering: the render states, then each
// stage's states, then each sampler's.
constexpr unsigned kStageStateBase = D3DRS_STATE_COUNT;
constexpr unsigned kSamplerStateBase = kStageStateBase + D3D_MAX_TEXTURE_STAGES * D3DTSS_STATE_COUNT;
constexpr unsigned kNumberedStateCount = kSamplerStateBase + kMaxSamplers * D3DSAMP_STATE_COUNT;
inline DWORD& NumberedState(GLDeviceState& s, unsigned n) {
  if (n < kStageStateBase) return s.renderStates[n];
  if (n < kSamplerStateBase) return s.stageStates[(n - kStageStateBase) / D3DTSS_STATE_COUNT][(n - kStageStateBase) % D3DTSS_STATE_COUNT];
  return s.samplerStates[(n - kSamplerStateBase) / D3DSAMP_STATE_COUNT][(n - kSamplerStateBase) % D3DSAMP_STATE_COUNT];
}

// A D3DCOLOR (A8R8G8B8) as red, green, blue, alpha in 0..1.
inline void D3DColourToFloats(DWORD argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}
