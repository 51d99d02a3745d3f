#pragma once
// The states an effect pass or sampler may set, with the names of their values, as effect
// files write them (case does not matter; D3D-prefixed value names such as D3DBLEND_ONE are
// accepted too). Platform-internal; docs/effect-format.md lists them.
#include <string_view>

#include "platform/D3D9Defs.h"

enum class EffectStateTarget {
  Render,         // SetRenderState(id)
  Stage,          // SetTextureStageState(index, id)
  Sampler,        // SetSamplerState(index, id)
  Texture,        // SetTexture(index, <texture parameter>)
  SamplerObject,  // a sampler's texture and states on unit index
  VertexShader,
  PixelShader,
  Transform,      // SetTransform(id (+ index for the world), <matrix parameter>)
  LightEnable,    // LightEnable(index, bool)
  Material,       // one field of the material: id 0 diffuse, 1 ambient, 2 specular, 3 emissive, 4 power
};

enum class EffectValueKind {
  Bool,
  Dword,
  Float,    // carried as its bits
  Colour,   // D3DCOLOR; a float4 becomes ARGB
  Float4,
  Blend,
  BlendOp,
  Compare,
  Cull,
  Fill,
  Shade,
  Fog,
  MaterialSource,
  StencilOp,
  ZBuffer,
  TextureOp,
  TextureArg,
  Address,
  Filter,
  ColourWrite,
  Matrix,      // a matrix parameter
  TextureRef,  // a texture parameter
  SamplerRef,  // a sampler
  Shader,      // a shader block or NULL
};

struct EffectStateInfo {
  const char* name;
  EffectStateTarget target;
  DWORD id;
  EffectValueKind kind;
  bool indexed;  // written Name[n]; the index is the stage, sampler, light or world matrix
};

// A pass state by name; null when there is none.
const EffectStateInfo* FindPassState(std::string_view name);
// A state of a sampler_state block (the sampler states and Texture); null when there is none.
const EffectStateInfo* FindSamplerState(std::string_view name);
// The number behind a value name of the kind (true/false for Bool); false when unknown.
bool FindStateValue(EffectValueKind kind, std::string_view name, DWORD* value);
