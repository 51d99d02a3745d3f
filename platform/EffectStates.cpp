/*
 * Two constant tables turn the words of an effect file into Direct3D 9 numbers: one maps a state's
 * name to where it is set and what kind of value it takes, the other maps a value's name, within
 * one kind, to its number. The lookups chain through the kind: FindPassState or FindSamplerState
 * gives an entry, and that entry's kind is what FindStateValue needs to read the right side. Names
 * compare without regard to case. Nothing here changes at run time, and a returned entry stays
 * valid for the program's whole life.
 */
#include "platform/EffectStates.h"

#include <cctype>
#include <string>

namespace {

using K = EffectValueKind;
using T = EffectStateTarget;

// The id is read according to the target: a D3D constant for render, stage, sampler and transform
// states, a field number for Material, and a 0 that selects nothing for the other targets. For
// WorldTransform the index is added to it, so WorldTransform[2] means D3DTS_WORLD + 2, which is
// 256 + 2 = 258. Names must stay unique even without regard to case, because the search returns
// the first match and a later twin would never be found.
constexpr EffectStateInfo kPassStates[] = {
    {"ZEnable", T::Render, D3DRS_ZENABLE, K::ZBuffer, false},
    {"FillMode", T::Render, D3DRS_FILLMODE, K::Fill, false},
    {"ShadeMode", T::Render, D3DRS_SHADEMODE, K::Shade, false},
    {"ZWriteEnable", T::Render, D3DRS_ZWRITEENABLE, K::Bool, false},
    {"AlphaTestEnable", T::Render, D3DRS_ALPHATESTENABLE, K::Bool, false},
    {"LastPixel", T::Render, D3DRS_LASTPIXEL, K::Bool, false},
    {"SrcBlend", T::Render, D3DRS_SRCBLEND, K::Blend, false},
    {"DestBlend", T::Render, D3DRS_DESTBLEND, K::Blend, false},
    {"CullMode", T::Render, D3DRS_CULLMODE, K::Cull, false},
    {"ZFunc", T::Render, D3DRS_ZFUNC, K::Compare, false},
    {"AlphaRef", T::Render, D3DRS_ALPHAREF, K::Dword, false},
    {"AlphaFunc", T::Render, D3DRS_ALPHAFUNC, K::Compare, false},
    {"DitherEnable", T::Render, D3DRS_DITHERENABLE, K::Bool, false},
    {"AlphaBlendEnable", T::Render, D3DRS_ALPHABLENDENABLE, K::Bool, false},
    {"FogEnable", T::Render, D3DRS_FOGENABLE, K::Bool, false},
    {"SpecularEnable", T::Render, D3DRS_SPECULARENABLE, K::Bool, false},
    {"FogColor", T::Render, D3DRS_FOGCOLOR, K::Colour, false},
    {"FogTableMode", T::Render, D3DRS_FOGTABLEMODE, K::Fog, false},
    {"FogStart", T::Render, D3DRS_FOGSTART, K::Float, false},
    {"FogEnd", T::Render, D3DRS_FOGEND, K::Float, false},
    {"FogDensity", T::Render, D3DRS_FOGDENSITY, K::Float, false},
    {"RangeFogEnable", T::Render, D3DRS_RANGEFOGENABLE, K::Bool, false},
    {"StencilEnable", T::Render, D3DRS_STENCILENABLE, K::Bool, false},
    {"StencilFail", T::Render, D3DRS_STENCILFAIL, K::StencilOp, false},
    {"StencilZFail", T::Render, D3DRS_STENCILZFAIL, K::StencilOp, false},
    {"StencilPass", T::Render, D3DRS_STENCILPASS, K::StencilOp, false},
    {"StencilFunc", T::Render, D3DRS_STENCILFUNC, K::Compare, false},
    {"StencilRef", T::Render, D3DRS_STENCILREF, K::Dword, false},
    {"StencilMask", T::Render, D3DRS_STENCILMASK, K::Dword, false},
    {"StencilWriteMask", T::Render, D3DRS_STENCILWRITEMASK, K::Dword, false},
    {"TextureFactor", T::Render, D3DRS_TEXTUREFACTOR, K::Colour, false},
    {"Clipping", T::Render, D3DRS_CLIPPING, K::Bool, false},
    {"Lighting", T::Render, D3DRS_LIGHTING, K::Bool, false},
    {"Ambient", T::Render, D3DRS_AMBIENT, K::Colour, false},
    {"FogVertexMode", T::Render, D3DRS_FOGVERTEXMODE, K::Fog, false},
    {"ColorVertex", T::Render, D3DRS_COLORVERTEX, K::Bool, false},
    {"LocalViewer", T::Render, D3DRS_LOCALVIEWER, K::Bool, false},
    {"NormalizeNormals", T::Render, D3DRS_NORMALIZENORMALS, K::Bool, false},
    {"DiffuseMaterialSource", T::Render, D3DRS_DIFFUSEMATERIALSOURCE, K::MaterialSource, false},
    {"SpecularMaterialSource", T::Render, D3DRS_SPECULARMATERIALSOURCE, K::MaterialSource, false},
    {"AmbientMaterialSource", T::Render, D3DRS_AMBIENTMATERIALSOURCE, K::MaterialSource, false},
    {"EmissiveMaterialSource", T::Render, D3DRS_EMISSIVEMATERIALSOURCE, K::MaterialSource, false},
    {"PointSize", T::Render, D3DRS_POINTSIZE, K::Float, false},
    {"MultiSampleAntialias", T::Render, D3DRS_MULTISAMPLEANTIALIAS, K::Bool, false},
    {"ColorWriteEnable", T::Render, D3DRS_COLORWRITEENABLE, K::ColourWrite, false},
    {"BlendOp", T::Render, D3DRS_BLENDOP, K::BlendOp, false},
    {"ScissorTestEnable", T::Render, D3DRS_SCISSORTESTENABLE, K::Bool, false},
    {"SlopeScaleDepthBias", T::Render, D3DRS_SLOPESCALEDEPTHBIAS, K::Float, false},
    {"SRGBWriteEnable", T::Render, D3DRS_SRGBWRITEENABLE, K::Bool, false},
    {"DepthBias", T::Render, D3DRS_DEPTHBIAS, K::Float, false},
    {"SeparateAlphaBlendEnable", T::Render, D3DRS_SEPARATEALPHABLENDENABLE, K::Bool, false},
    {"SrcBlendAlpha", T::Render, D3DRS_SRCBLENDALPHA, K::Blend, false},
    {"DestBlendAlpha", T::Render, D3DRS_DESTBLENDALPHA, K::Blend, false},
    {"BlendOpAlpha", T::Render, D3DRS_BLENDOPALPHA, K::BlendOp, false},
    {"ColorOp", T::Stage, D3DTSS_COLOROP, K::TextureOp, true},
    {"ColorArg0", T::Stage, D3DTSS_COLORARG0, K::TextureArg, true},
    {"ColorArg1", T::Stage, D3DTSS_COLORARG1, K::TextureArg, true},
    {"ColorArg2", T::Stage, D3DTSS_COLORARG2, K::TextureArg, true},
    {"AlphaOp", T::Stage, D3DTSS_ALPHAOP, K::TextureOp, true},
    {"AlphaArg0", T::Stage, D3DTSS_ALPHAARG0, K::TextureArg, true},
    {"AlphaArg1", T::Stage, D3DTSS_ALPHAARG1, K::TextureArg, true},
    {"AlphaArg2", T::Stage, D3DTSS_ALPHAARG2, K::TextureArg, true},
    {"ResultArg", T::Stage, D3DTSS_RESULTARG, K::TextureArg, true},
    {"TexCoordIndex", T::Stage, D3DTSS_TEXCOORDINDEX, K::Dword, true},
    {"TextureTransformFlags", T::Stage, D3DTSS_TEXTURETRANSFORMFLAGS, K::Dword, true},
    {"Constant", T::Stage, D3DTSS_CONSTANT, K::Colour, true},
    {"AddressU", T::Sampler, D3DSAMP_ADDRESSU, K::Address, true},
    {"AddressV", T::Sampler, D3DSAMP_ADDRESSV, K::Address, true},
    {"AddressW", T::Sampler, D3DSAMP_ADDRESSW, K::Address, true},
    {"BorderColor", T::Sampler, D3DSAMP_BORDERCOLOR, K::Colour, true},
    {"MagFilter", T::Sampler, D3DSAMP_MAGFILTER, K::Filter, true},
    {"MinFilter", T::Sampler, D3DSAMP_MINFILTER, K::Filter, true},
    {"MipFilter", T::Sampler, D3DSAMP_MIPFILTER, K::Filter, true},
    {"MipMapLodBias", T::Sampler, D3DSAMP_MIPMAPLODBIAS, K::Float, true},
    {"MaxMipLevel", T::Sampler, D3DSAMP_MAXMIPLEVEL, K::Dword, true},
    {"MaxAnisotropy", T::Sampler, D3DSAMP_MAXANISOTROPY, K::Dword, true},
    {"SRGBTexture", T::Sampler, D3DSAMP_SRGBTEXTURE, K::Bool, true},
    {"Texture", T::Texture, 0, K::TextureRef, true},
    {"Sampler", T::SamplerObject, 0, K::SamplerRef, true},
    {"VertexShader", T::VertexShader, 0, K::Shader, false},
    {"PixelShader", T::PixelShader, 0, K::Shader, false},
    {"WorldTransform", T::Transform, D3DTS_WORLD, K::Matrix, true},
    {"ViewTransform", T::Transform, D3DTS_VIEW, K::Matrix, false},
    {"ProjectionTransform", T::Transform, D3DTS_PROJECTION, K::Matrix, false},
    {"LightEnable", T::LightEnable, 0, K::Bool, true},
    {"MaterialDiffuse", T::Material, 0, K::Float4, false},
    {"MaterialAmbient", T::Material, 1, K::Float4, false},
    {"MaterialSpecular", T::Material, 2, K::Float4, false},
    {"MaterialEmissive", T::Material, 3, K::Float4, false},
    {"MaterialPower", T::Material, 4, K::Float, false},
};

// One accepted word for a value. The kind is part of the key, since the same word has different
// numbers in different kinds: Zero is D3DBLEND_ZERO (1) for Blend but D3DSTENCILOP_ZERO (2) for
// StencilOp.
struct ValueName {
  EffectValueKind kind;
  const char* name;
  DWORD value;
};

// Dword, Float, Colour, Float4 and the matrix, texture, sampler and shader kinds have no rows, so
// a name fails for them. The ColourWrite rows, and Complement and AlphaReplicate among the
// TextureArg rows, are bits to be combined: Red (1) with Green (2) gives the mask 3, Texture (2)
// with Complement (16) gives 18. A lookup resolves one word, so the caller has to join such values
// with OR. ModulateAlpha_AddColor and its relatives keep the inner underscore of their constants,
// so that D3DTOP_MODULATEALPHA_ADDCOLOR still matches once D3DTOP_ is removed.
constexpr ValueName kValues[] = {
    {K::Bool, "True", 1}, {K::Bool, "False", 0},
    {K::Blend, "Zero", D3DBLEND_ZERO}, {K::Blend, "One", D3DBLEND_ONE}, {K::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    {K::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR}, {K::Blend, "SrcAlpha", D3DBLEND_SRCALPHA},
    {K::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA}, {K::Blend, "DestAlpha", D3DBLEND_DESTALPHA},
    {K::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA}, {K::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    {K::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR}, {K::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {K::Blend, "BothSrcAlpha", D3DBLEND_BOTHSRCALPHA}, {K::Blend, "BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    {K::Blend, "BlendFactor", D3DBLEND_BLENDFACTOR}, {K::Blend, "InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
    {K::BlendOp, "Add", D3DBLENDOP_ADD}, {K::BlendOp, "Subtract", D3DBLENDOP_SUBTRACT},
    {K::BlendOp, "RevSubtract", D3DBLENDOP_REVSUBTRACT}, {K::BlendOp, "Min", D3DBLENDOP_MIN},
    {K::BlendOp, "Max", D3DBLENDOP_MAX},
    {K::Compare, "Never", D3DCMP_NEVER}, {K::Compare, "Less", D3DCMP_LESS}, {K::Compare, "Equal", D3DCMP_EQUAL},
    {K::Compare, "LessEqual", D3DCMP_LESSEQUAL}, {K::Compare, "Greater", D3DCMP_GREATER},
    {K::Compare, "NotEqual", D3DCMP_NOTEQUAL}, {K::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL},
    {K::Compare, "Always", D3DCMP_ALWAYS},
    {K::Cull, "None", D3DCULL_NONE}, {K::Cull, "CW", D3DCULL_CW}, {K::Cull, "CCW", D3DCULL_CCW},
    {K::Fill, "Point", D3DFILL_POINT}, {K::Fill, "Wireframe", D3DFILL_WIREFRAME}, {K::Fill, "Solid", D3DFILL_SOLID},
    {K::Shade, "Flat", D3DSHADE_FLAT}, {K::Shade, "Gouraud", D3DSHADE_GOURAUD}, {K::Shade, "Phong", 3},
    {K::Fog, "None", D3DFOG_NONE}, {K::Fog, "Exp", D3DFOG_EXP}, {K::Fog, "Exp2", D3DFOG_EXP2},
    {K::Fog, "Linear", D3DFOG_LINEAR},
    {K::MaterialSource, "Material", D3DMCS_MATERIAL}, {K::MaterialSource, "Color1", D3DMCS_COLOR1},
    {K::MaterialSource, "Color2", D3DMCS_COLOR2},
    {K::StencilOp, "Keep", D3DSTENCILOP_KEEP}, {K::StencilOp, "Zero", D3DSTENCILOP_ZERO},
    {K::StencilOp, "Replace", D3DSTENCILOP_REPLACE}, {K::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT},
    {K::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT}, {K::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    {K::StencilOp, "Incr", D3DSTENCILOP_INCR}, {K::StencilOp, "Decr", D3DSTENCILOP_DECR},
    {K::ZBuffer, "False", D3DZB_FALSE}, {K::ZBuffer, "True", D3DZB_TRUE}, {K::ZBuffer, "UseW", D3DZB_USEW},
    {K::TextureOp, "Disable", D3DTOP_DISABLE}, {K::TextureOp, "SelectArg1", D3DTOP_SELECTARG1},
    {K::TextureOp, "SelectArg2", D3DTOP_SELECTARG2}, {K::TextureOp, "Modulate", D3DTOP_MODULATE},
    {K::TextureOp, "Modulate2x", D3DTOP_MODULATE2X}, {K::TextureOp, "Modulate4x", D3DTOP_MODULATE4X},
    {K::TextureOp, "Add", D3DTOP_ADD}, {K::TextureOp, "AddSigned", D3DTOP_ADDSIGNED},
    {K::TextureOp, "AddSigned2x", D3DTOP_ADDSIGNED2X}, {K::TextureOp, "Subtract", D3DTOP_SUBTRACT},
    {K::TextureOp, "AddSmooth", D3DTOP_ADDSMOOTH}, {K::TextureOp, "BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
    {K::TextureOp, "BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {K::TextureOp, "BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
    {K::TextureOp, "BlendTextureAlphaPM", D3DTOP_BLENDTEXTUREALPHAPM},
    {K::TextureOp, "BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA}, {K::TextureOp, "PreModulate", D3DTOP_PREMODULATE},
    {K::TextureOp, "ModulateAlpha_AddColor", D3DTOP_MODULATEALPHA_ADDCOLOR},
    {K::TextureOp, "ModulateColor_AddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA},
    {K::TextureOp, "ModulateInvAlpha_AddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
    {K::TextureOp, "ModulateInvColor_AddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
    {K::TextureOp, "BumpEnvMap", D3DTOP_BUMPENVMAP}, {K::TextureOp, "BumpEnvMapLuminance", D3DTOP_BUMPENVMAPLUMINANCE},
    {K::TextureOp, "DotProduct3", D3DTOP_DOTPRODUCT3}, {K::TextureOp, "MultiplyAdd", D3DTOP_MULTIPLYADD},
    {K::TextureOp, "Lerp", D3DTOP_LERP},
    {K::TextureArg, "Diffuse", D3DTA_DIFFUSE}, {K::TextureArg, "Current", D3DTA_CURRENT},
    {K::TextureArg, "Texture", D3DTA_TEXTURE}, {K::TextureArg, "TFactor", D3DTA_TFACTOR},
    {K::TextureArg, "Specular", D3DTA_SPECULAR}, {K::TextureArg, "Temp", D3DTA_TEMP},
    {K::TextureArg, "Constant", D3DTA_CONSTANT}, {K::TextureArg, "Complement", D3DTA_COMPLEMENT},
    {K::TextureArg, "AlphaReplicate", D3DTA_ALPHAREPLICATE},
    {K::Address, "Wrap", D3DTADDRESS_WRAP}, {K::Address, "Mirror", D3DTADDRESS_MIRROR},
    {K::Address, "Clamp", D3DTADDRESS_CLAMP}, {K::Address, "Border", D3DTADDRESS_BORDER},
    {K::Address, "MirrorOnce", D3DTADDRESS_MIRRORONCE},
    {K::Filter, "None", D3DTEXF_NONE}, {K::Filter, "Point", D3DTEXF_POINT}, {K::Filter, "Linear", D3DTEXF_LINEAR},
    {K::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
    {K::ColourWrite, "Red", D3DCOLORWRITEENABLE_RED}, {K::ColourWrite, "Green", D3DCOLORWRITEENABLE_GREEN},
    {K::ColourWrite, "Blue", D3DCOLORWRITEENABLE_BLUE}, {K::ColourWrite, "Alpha", D3DCOLORWRITEENABLE_ALPHA},
};

// The D3D prefix of each kind's value names, accepted before the short name.
const char* Prefix(EffectValueKind kind) {
  // These cases and kValues have to change together: a kind with rows but no case here accepts
  // only its short names, and a prefix that differs from the constants' spelling makes the long
  // names unknown.
  switch (kind) {
    case K::Blend: return "D3DBLEND_";
    // The trailing underscore keeps this apart from the Blend prefix: the first nine characters of
    // D3DBLENDOP_ADD are D3DBLENDO, not D3DBLEND_, so a Blend state refuses that name.
    case K::BlendOp: return "D3DBLENDOP_";
    case K::Compare: return "D3DCMP_";
    case K::Cull: return "D3DCULL_";
    case K::Fill: return "D3DFILL_";
    case K::Shade: return "D3DSHADE_";
    case K::Fog: return "D3DFOG_";
    case K::MaterialSource: return "D3DMCS_";
    case K::StencilOp: return "D3DSTENCILOP_";
    case K::ZBuffer: return "D3DZB_";
    case K::TextureOp: return "D3DTOP_";
    case K::TextureArg: return "D3DTA_";
    case K::Address: return "D3DTADDRESS_";
    case K::Filter: return "D3DTEXF_";
    case K::ColourWrite: return "D3DCOLORWRITEENABLE_";
    // Bool lands here, as True and False have no D3D spelling, and so do the kinds without named
    // values. Null tells FindStateValue to compare the name as written.
    default: return nullptr;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  // Lengths are compared first, so b[i] below stays in range and a mere beginning does not match:
  // Less is not LessEqual.
  if (a.size() != b.size()) return false;
  // tolower takes an int that must be EOF or fit an unsigned char. Where char is signed, a byte
  // such as 0xE9 would otherwise arrive as -23, hence the casts on both sides.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // Strictly longer: a prefix with nothing after it does not count, so removing one never leaves
  // an empty name. The size test comes before substr, so the slice has the prefix's full length.
  return text.size() > prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The name has to come without its index: ColorOp[0] is longer than ColorOp and matches nothing,
// so the brackets must be removed before the call. The result points into kPassStates, and the
// caller does not own it.
const EffectStateInfo* FindPassState(std::string_view name) {
  // Taken by reference because the address of s is returned; a copy would be gone when the
  // function ends.
  for (const EffectStateInfo& s : kPassStates)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

const EffectStateInfo* FindSamplerState(std::string_view name) {
  const EffectStateInfo* s = FindPassState(name);
  // Null is tested first, since the target is read through s. The target then narrows the pass
  // table: AddressU and Texture get through, while ColorOp (Stage) and Sampler (SamplerObject) are
  // refused as if unknown. The entry is the same one the pass lookup gives, so its indexed is true
  // here as well.
  if (s == nullptr || (s->target != T::Sampler && s->target != T::Texture)) return nullptr;
  return s;
}

// Traced for Blend and D3DBLEND_ONE: the nine characters of the prefix go, ONE is left and matches
// the Blend row One, so *value becomes 2. The short name One takes the same path without the cut.
// The prefix of another kind is not removed, so D3DCMP_LESS fails for Blend. *value is written
// only on success and keeps its old content on false.
bool FindStateValue(EffectValueKind kind, std::string_view name, DWORD* value) {
  // Only the names of the kind itself: ZBuffer has its own False and True (D3DZB_FALSE and
  // D3DZB_TRUE, the same numbers as Bool's), and a Bool state never takes UseW.
  if (const char* prefix = Prefix(kind); prefix != nullptr && StartsWith(name, prefix))
    name = name.substr(std::string_view(prefix).size());
  for (const ValueName& v : kValues) {
    // The kind decides between equal words: for None, Cull gives D3DCULL_NONE (1) and Fog gives
    // D3DFOG_NONE (0).
    if (v.kind == kind && SameName(v.name, name)) {
      *value = v.value;
      return true;
    }
  }
  return false;
}
