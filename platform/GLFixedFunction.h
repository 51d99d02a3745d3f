#pragma once
// GLSL sources the device layer generates: the declarations every shader of the layer
// shares (vertex inputs, the varyings between stages, the device-state uniforms), the
// fixed-function vertex and pixel shaders built from the device's state, and the wrappers
// around an effect's own GLSL. Platform-internal; docs/effect-format.md describes the names
// effect shaders may use.
#include <cstdint>
#include <string>

#include "platform/D3D9Defs.h"

// Vertex attribute locations (one per FVF element, and the second position and normal that
// vertex declarations may feed for tweening).
enum GLAttribute : unsigned {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribDiffuse = 2,
  kAttribSpecular = 3,
  kAttribPointSize = 4,
  kAttribTexCoord0 = 5,  // ... kAttribTexCoord0 + 7
  kAttribPosition1 = 13,
  kAttribNormal1 = 14,
  kAttribCount = 15,
};
const char* AttributeName(unsigned location);
// Batched draws (GLDrawBatch.h) give each vertex its world-view-projection matrix: four
// columns in the locations of texture sets 4-7, which such draws leave unused.
constexpr unsigned kAttribBatchMatrix = kAttribTexCoord0 + 4;
const char* BatchMatrixAttributeName(unsigned column);

// What the fixed-function vertex shader depends on.
struct FFVertexKey {
  bool pretransformed = false;  // XYZRHW
  bool normal = false;
  bool diffuse = false;
  bool specular = false;
  std::uint8_t texCoordMask = 0;  // bit n: the vertex has texture set n
  bool lighting = false;
  // D3DRS_VERTEXBLEND is D3DVBF_TWEENING and the vertex has a second position (and normal):
  // they are blended with the first by d3d_TweenFactor.
  bool tween = false;
  bool tweenNormal = false;
  BYTE texCoordIndex[D3D_MAX_TEXTURE_STAGES] = {};  // vertex set feeding stage s
  // The transform comes with each vertex (kAttribBatchMatrix); lighting and fog are off and
  // at most four texture sets are read.
  bool batched = false;
  // D3DTSS_TEXTURETRANSFORMFLAGS of stage 0 is D3DTTFF_COUNT2: its coordinates (u, v, 1)
  // are multiplied by d3d_Texture0 (the offset sits in the matrix's third row).
  bool textureTransform0 = false;
  // Writes the key's text into *out (which keeps its room: a draw allocates nothing).
  void Serialize(std::string* out) const;
};

// One texture stage of the fixed-function pixel shader.
struct FFStage {
  BYTE colorOp = D3DTOP_DISABLE, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
  BYTE alphaOp = D3DTOP_DISABLE, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
  BYTE resultArg = D3DTA_CURRENT;
  bool textured = false;  // a texture is bound (else D3DTA_TEXTURE reads opaque white)
};

struct FFPixelKey {
  unsigned stageCount = 0;  // stages before the first COLOROP DISABLE
  FFStage stages[D3D_MAX_TEXTURE_STAGES];
  // What follows the stages, compiled in only when it is on (a shader that does nothing
  // more than its stages is much cheaper per pixel for a software rasteriser).
  bool specular = false;   // D3DRS_SPECULARENABLE
  bool fog = false;        // a fog mode is on
  bool alphaTest = false;  // D3DRS_ALPHATESTENABLE
  void Serialize(std::string* out) const;
};

std::string FFVertexShaderSource(const FFVertexKey& key);
std::string FFPixelShaderSource(const FFPixelKey& key);

// An effect's shader: `common` (the effect's shared GLSL and declarations of its parameters
// and samplers) and `body` (the shader block, which defines main()). firstLine is the effect
// file's line of the body's first line (GLSL messages then name effect file lines).
std::string EffectVertexShaderSource(const std::string& common, const std::string& body, int firstLine);
std::string EffectPixelShaderSource(const std::string& common, const std::string& body, int firstLine);

// The built-in uniforms the device sets, by group (a group is uploaded when its state changed).
enum GLUniformGroup : unsigned {
  kGroupTransforms,
  kGroupFixup,
  kGroupLighting,
  kGroupPixel,
  kGroupFog,
  kGroupTween,
  kGroupVSConstants,
  kGroupCount,
};

enum GLBuiltinUniform : unsigned {
  kUWorld,
  kUView,
  kUProjection,
  kUWorldView,
  kUViewProj,
  kUWorldViewProj,
  kUNormalMatrix,
  kUPosFixup,
  kUViewport,
  kUAmbient,
  kUMatDiffuse,
  kUMatAmbient,
  kUMatSpecular,
  kUMatEmissive,
  kUMatPower,
  kUMaterialSource,
  kULightFlags,
  kULightCount,
  kULightType,
  kULightDiffuse,
  kULightSpecular,
  kULightAmbient,
  kULightPosition,
  kULightDirection,
  kULightAttenuation,
  kULightSpot,
  kUTextureFactor,
  kUStageConstant,
  kUAlphaTest,
  kUSpecularEnable,
  kUFogColor,
  kUFog,
  kUTweenFactor,
  kUVSConstant,
  kUClipPlane,
  kUTexture0,
  kUBuiltinCount,
};
const char* BuiltinUniformName(unsigned uniform);

// The float4 constant registers of SetVertexShaderConstantF (d3d_VSConstant[] in GLSL).
constexpr unsigned kVSConstantRegisters = 96;
