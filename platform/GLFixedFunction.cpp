#include "platform/GLFixedFunction.h"

#include <cstdio>

namespace {

constexpr const char* kAttributeNames[kAttribCount] = {
    "iPosition", "iNormal", "iDiffuse", "iSpecular", "iPointSize",
    "iTexCoord0", "iTexCoord1", "iTexCoord2", "iTexCoord3", "iTexCoord4", "iTexCoord5", "iTexCoord6", "iTexCoord7",
    "iPosition1", "iNormal1",
};

constexpr const char* kBuiltinNames[kUBuiltinCount] = {
    "d3d_World",        "d3d_View",          "d3d_Projection",    "d3d_WorldView",     "d3d_ViewProj",
    "d3d_WorldViewProj", "d3d_NormalMatrix", "d3d_PosFixup",      "d3d_Viewport",      "d3d_Ambient",
    "d3d_MatDiffuse",   "d3d_MatAmbient",    "d3d_MatSpecular",   "d3d_MatEmissive",   "d3d_MatPower",
    "d3d_MaterialSource", "d3d_LightFlags",  "d3d_LightCount",    "d3d_LightType",     "d3d_LightDiffuse",
    "d3d_LightSpecular", "d3d_LightAmbient", "d3d_LightPosition", "d3d_LightDirection", "d3d_LightAttenuation",
    "d3d_LightSpot",    "d3d_TextureFactor", "d3d_StageConstant", "d3d_AlphaTest",    "d3d_SpecularEnable",
    "d3d_FogColor",     "d3d_Fog",           "d3d_TweenFactor",   "d3d_VSConstant",
    "d3d_ClipPlane",    "d3d_Texture0",
};

constexpr const char* kBatchMatrixNames[4] = {"d3d_BatchMatrix0", "d3d_BatchMatrix1", "d3d_BatchMatrix2",
                                              "d3d_BatchMatrix3"};

// Declarations shared by every vertex shader of the layer: the vertex inputs (those of
// texture sets 4-7 follow, or the batched matrix in their place), then the rest.
constexpr const char* kVertexInputs = R"(#version 330 core
in vec4 iPosition;
in vec3 iNormal;
in vec4 iDiffuse;
in vec4 iSpecular;
in float iPointSize;
in vec4 iTexCoord0;
in vec4 iTexCoord1;
in vec4 iTexCoord2;
in vec4 iTexCoord3;
in vec4 iPosition1;
in vec3 iNormal1;
)";
constexpr const char* kUpperTexCoordInputs = R"(in vec4 iTexCoord4;
in vec4 iTexCoord5;
in vec4 iTexCoord6;
in vec4 iTexCoord7;
)";
constexpr const char* kBatchMatrixInputs = R"(in vec4 d3d_BatchMatrix0;
in vec4 d3d_BatchMatrix1;
in vec4 d3d_BatchMatrix2;
in vec4 d3d_BatchMatrix3;
)";
constexpr const char* kVertexPreamble = R"(out vec4 vDiffuse;
out vec4 vSpecular;
out vec4 vTexCoord0;
out vec4 vTexCoord1;
out vec4 vTexCoord2;
out vec4 vTexCoord3;
out vec4 vTexCoord4;
out vec4 vTexCoord5;
out vec4 vTexCoord6;
out vec4 vTexCoord7;
out float vFog;
// Device transforms; matrices multiply row vectors from the right: v * d3d_WorldViewProj.
uniform mat4 d3d_World;
uniform mat4 d3d_View;
uniform mat4 d3d_Projection;
uniform mat4 d3d_WorldView;
uniform mat4 d3d_ViewProj;
uniform mat4 d3d_WorldViewProj;
uniform mat3 d3d_NormalMatrix;
uniform vec4 d3d_PosFixup;
uniform vec4 d3d_Viewport;
uniform vec4 d3d_TextureFactor;
uniform vec4 d3d_Ambient;
uniform vec4 d3d_MatDiffuse;
uniform vec4 d3d_MatAmbient;
uniform vec4 d3d_MatSpecular;
uniform vec4 d3d_MatEmissive;
uniform float d3d_MatPower;
uniform ivec4 d3d_MaterialSource;
uniform ivec4 d3d_LightFlags;
uniform int d3d_LightCount;
uniform int d3d_LightType[8];
uniform vec4 d3d_LightDiffuse[8];
uniform vec4 d3d_LightSpecular[8];
uniform vec4 d3d_LightAmbient[8];
uniform vec3 d3d_LightPosition[8];
uniform vec3 d3d_LightDirection[8];
uniform vec4 d3d_LightAttenuation[8];
uniform vec4 d3d_LightSpot[8];
uniform vec4 d3d_Fog;
// The constant registers of SetVertexShaderConstantF.
uniform vec4 d3d_VSConstant[96];
// The user clip planes in Direct3D clip space (SetClipPlane's world-space planes taken
// through the inverse view-projection); GL uses the distances of the enabled ones only.
uniform vec4 d3d_ClipPlane[2];
// SetTransform(D3DTS_TEXTURE0): the texture matrix of stage 0 (row vectors, as the others).
uniform mat4 d3d_Texture0;

// Turns a clip-space position with Direct3D conventions into GL's: the image is stored top
// row first, pixel centres sit on integer coordinates, and depth may need -1..1.
vec4 d3d_FixPosition(vec4 p) {
  gl_ClipDistance[0] = dot(p, d3d_ClipPlane[0]);
  gl_ClipDistance[1] = dot(p, d3d_ClipPlane[1]);
  p.y = -p.y;
  p.xy += d3d_PosFixup.xy * p.w;
  if (d3d_PosFixup.z != 0.0) p.z = 2.0 * p.z - p.w;
  return p;
}

// Fog factor for a distance from the eye: 1 is no fog.
float d3d_FogFactor(float d) {
  int mode = int(d3d_Fog.w);
  if (mode == 3) return clamp((d3d_Fog.y - d) / max(d3d_Fog.y - d3d_Fog.x, 1e-6), 0.0, 1.0);
  if (mode == 1) return clamp(exp(-d3d_Fog.z * d), 0.0, 1.0);
  if (mode == 2) { float e = d3d_Fog.z * d; return clamp(exp(-e * e), 0.0, 1.0); }
  return 1.0;
}
)";

// Declarations shared by every pixel shader of the layer.
constexpr const char* kPixelPreamble = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec4 vTexCoord0;
in vec4 vTexCoord1;
in vec4 vTexCoord2;
in vec4 vTexCoord3;
in vec4 vTexCoord4;
in vec4 vTexCoord5;
in vec4 vTexCoord6;
in vec4 vTexCoord7;
in float vFog;
layout(location = 0) out vec4 oColor;
uniform vec4 d3d_TextureFactor;
uniform vec4 d3d_StageConstant[8];
uniform vec4 d3d_AlphaTest;
uniform int d3d_SpecularEnable;
uniform vec4 d3d_FogColor;

// Fog and the alpha test, which apply after every pixel shader as after the texture stages.
vec4 d3d_FinishPixel(vec4 c) {
  if (d3d_FogColor.a != 0.0) c.rgb = mix(d3d_FogColor.rgb, c.rgb, clamp(vFog, 0.0, 1.0));
  int f = int(d3d_AlphaTest.x);
  if (f != 8) {
    float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
    float r = d3d_AlphaTest.y;
    bool pass = f == 2 ? a < r : f == 3 ? a == r : f == 4 ? a <= r : f == 5 ? a > r
              : f == 6 ? a != r : f == 7 ? a >= r : false;
    if (!pass) discard;
  }
  return c;
}
)";

constexpr const char* kLighting = R"(
// Direct3D's fixed-function lighting in view space.
vec4 d3d_MaterialColor(int source, vec4 material, vec4 color1, vec4 color2) {
  return source == 1 ? color1 : source == 2 ? color2 : material;
}

void d3d_Light(vec3 eye, vec3 n, vec4 color1, vec4 color2, out vec4 diffuse, out vec4 specular) {
  if (d3d_LightFlags.y != 0) n = normalize(n);
  vec4 matDiffuse = d3d_MaterialColor(d3d_MaterialSource.x, d3d_MatDiffuse, color1, color2);
  vec4 matAmbient = d3d_MaterialColor(d3d_MaterialSource.y, d3d_MatAmbient, color1, color2);
  vec4 matSpecular = d3d_MaterialColor(d3d_MaterialSource.z, d3d_MatSpecular, color1, color2);
  vec4 matEmissive = d3d_MaterialColor(d3d_MaterialSource.w, d3d_MatEmissive, color1, color2);
  vec3 ambientSum = vec3(0.0), diffuseSum = vec3(0.0), specularSum = vec3(0.0);
  for (int i = 0; i < d3d_LightCount; ++i) {
    vec3 l;
    float atten = 1.0;
    if (d3d_LightType[i] == 3) {
      l = -d3d_LightDirection[i];
    } else {
      vec3 d = d3d_LightPosition[i] - eye;
      float dist = length(d);
      l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
      vec4 a = d3d_LightAttenuation[i];
      atten = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
      if (d3d_LightType[i] == 2) {
        vec4 s = d3d_LightSpot[i];
        float rho = dot(-l, d3d_LightDirection[i]);
        if (rho <= s.y) atten = 0.0;
        else if (rho < s.x) atten *= pow(clamp((rho - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);
      }
    }
    ambientSum += d3d_LightAmbient[i].rgb * atten;
    float nDotL = max(dot(n, l), 0.0);
    diffuseSum += d3d_LightDiffuse[i].rgb * nDotL * atten;
    if (d3d_LightFlags.z != 0 && nDotL > 0.0) {
      vec3 toViewer = d3d_LightFlags.x != 0 ? normalize(-eye) : vec3(0.0, 0.0, -1.0);
      vec3 h = normalize(toViewer + l);
      specularSum += d3d_LightSpecular[i].rgb * pow(max(dot(n, h), 0.0), d3d_MatPower) * atten;
    }
  }
  diffuse.rgb = clamp(matEmissive.rgb + matAmbient.rgb * (d3d_Ambient.rgb + ambientSum) +
                      matDiffuse.rgb * diffuseSum, 0.0, 1.0);
  diffuse.a = clamp(matDiffuse.a, 0.0, 1.0);
  specular = vec4(clamp(matSpecular.rgb * specularSum, 0.0, 1.0), clamp(matSpecular.a, 0.0, 1.0));
}
)";

std::string Line(const char* format, int a = 0, int b = 0, int c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// GLSL expression of a texture-stage argument.
std::string StageArg(DWORD arg, unsigned stage, bool alpha) {
  std::string v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "diffuse"; break;
    case D3DTA_CURRENT: v = "current"; break;
    case D3DTA_TEXTURE: v = Line("tex%d", static_cast<int>(stage)); break;
    case D3DTA_TFACTOR: v = "d3d_TextureFactor"; break;
    case D3DTA_SPECULAR: v = "specular"; break;
    case D3DTA_TEMP: v = "temp"; break;
    case D3DTA_CONSTANT: v = Line("d3d_StageConstant[%d]", static_cast<int>(stage)); break;
    default: v = "current"; break;
  }
  if ((arg & D3DTA_ALPHAREPLICATE) != 0 || alpha) v = "vec4(" + v + ".a)";
  if ((arg & D3DTA_COMPLEMENT) != 0) v = "(vec4(1.0) - " + v + ")";
  return v;
}

bool UsesTexture(const FFStage& s) {
  auto uses = [](BYTE arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  const bool colorUses = s.colorOp != D3DTOP_DISABLE &&
                         (uses(s.colorArg1) || uses(s.colorArg2) || uses(s.colorArg0) ||
                          s.colorOp == D3DTOP_BLENDTEXTUREALPHA || s.colorOp == D3DTOP_BLENDTEXTUREALPHAPM);
  const bool alphaUses = s.alphaOp != D3DTOP_DISABLE &&
                         (uses(s.alphaArg1) || uses(s.alphaArg2) || uses(s.alphaArg0) ||
                          s.alphaOp == D3DTOP_BLENDTEXTUREALPHA || s.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM);
  return colorUses || alphaUses;
}

// GLSL expression (a vec4) of a texture operation on its arguments.
std::string StageOp(DWORD op, const std::string& a0, const std::string& a1, const std::string& a2,
                    unsigned stage) {
  const std::string tex = Line("tex%d", static_cast<int>(stage));
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", d3d_TextureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_DOTPRODUCT3:
      return "vec4(clamp(dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)) * 4.0, 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    // Premodulation and bump mapping are not emulated: the stage passes its first argument.
    default: return a1;
  }
}

}  // namespace

const char* AttributeName(unsigned location) { return location < kAttribCount ? kAttributeNames[location] : ""; }
const char* BatchMatrixAttributeName(unsigned column) { return column < 4 ? kBatchMatrixNames[column] : ""; }
const char* BuiltinUniformName(unsigned uniform) { return uniform < kUBuiltinCount ? kBuiltinNames[uniform] : ""; }

void FFVertexKey::Serialize(std::string* out) const {
  std::string& s = *out;
  s.assign(1, 'V');
  s += static_cast<char>(pretransformed | (normal << 1) | (diffuse << 2) | (specular << 3) | (lighting << 4) |
                         (batched << 5) | (tween << 6) | (tweenNormal << 7));
  s += static_cast<char>(texCoordMask);
  for (BYTE index : texCoordIndex) s += static_cast<char>('0' + index);
  s += textureTransform0 ? 'T' : '-';
}

void FFPixelKey::Serialize(std::string* out) const {
  std::string& s = *out;
  s.assign(1, 'P');
  s += static_cast<char>('0' + stageCount);
  s += static_cast<char>('0' + (specular | (fog << 1) | (alphaTest << 2)));
  for (unsigned i = 0; i < stageCount; ++i) {
    const FFStage& st = stages[i];
    const BYTE bytes[] = {st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2, st.alphaOp, st.alphaArg0,
                          st.alphaArg1, st.alphaArg2, st.resultArg, static_cast<BYTE>(st.textured)};
    s.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
}

std::string FFVertexShaderSource(const FFVertexKey& key) {
  std::string s = kVertexInputs;
  s += key.batched ? kBatchMatrixInputs : kUpperTexCoordInputs;
  s += kVertexPreamble;
  if (key.lighting && !key.pretransformed) s += kLighting;
  // Tweening: the position (and normal) between the vertex's two keys.
  const bool tween = key.tween && !key.pretransformed;
  if (tween) s += "uniform float d3d_TweenFactor;\n";
  const std::string position =
      tween ? "vec4(mix(iPosition.xyz, iPosition1.xyz, d3d_TweenFactor), 1.0)" : "vec4(iPosition.xyz, 1.0)";
  const char* normal = tween && key.tweenNormal ? "mix(iNormal, iNormal1, d3d_TweenFactor)" : "iNormal";
  s += "void main() {\n";
  s += key.diffuse ? "  vec4 color1 = iDiffuse;\n" : "  vec4 color1 = vec4(1.0);\n";
  s += key.specular ? "  vec4 color2 = iSpecular;\n" : "  vec4 color2 = vec4(0.0);\n";
  for (unsigned stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) {
    const unsigned set = key.texCoordIndex[stage];
    if (set < 8 && (key.texCoordMask & (1u << set)) != 0)
      s += Line("  vTexCoord%d = iTexCoord%d;\n", static_cast<int>(stage), static_cast<int>(set));
    else
      s += Line("  vTexCoord%d = vec4(0.0, 0.0, 0.0, 1.0);\n", static_cast<int>(stage));
  }
  // Two transformed coordinates: (u, v, 1) times the matrix, as Direct3D does for COUNT2.
  if (key.textureTransform0)
    s += "  vTexCoord0 = vec4((vec4(vTexCoord0.xy, 1.0, 0.0) * d3d_Texture0).xy, 0.0, 1.0);\n";
  if (key.pretransformed) {
    // x, y are pixels of the target, z is the depth, w holds 1/w.
    s += R"(  vec4 p = iPosition;
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2((p.x - d3d_Viewport.x) / d3d_Viewport.z * 2.0 - 1.0,
                  1.0 - (p.y - d3d_Viewport.y) / d3d_Viewport.w * 2.0);
  gl_Position = vec4(ndc * w, p.z * w, w);
  vDiffuse = color1;
  vSpecular = color2;
  vFog = 1.0;
)";
  } else if (key.batched) {
    // The same product as below, with the matrix of the vertex's own draw.
    s += "  vec4 position = " + position + ";\n";
    s += R"(  mat4 worldViewProj = mat4(d3d_BatchMatrix0, d3d_BatchMatrix1, d3d_BatchMatrix2, d3d_BatchMatrix3);
  gl_Position = position * worldViewProj;
  vDiffuse = color1;
  vSpecular = color2;
  vFog = 1.0;
)";
  } else {
    s += "  vec4 position = " + position + ";\n";
    s += R"(  vec3 eye = (position * d3d_WorldView).xyz;
  gl_Position = position * d3d_WorldViewProj;
)";
    if (key.lighting) {
      s += key.normal ? std::string("  vec3 n = ") + normal + " * d3d_NormalMatrix;\n" : "  vec3 n = vec3(0.0);\n";
      s += "  d3d_Light(eye, n, color1, color2, vDiffuse, vSpecular);\n";
    } else {
      s += "  vDiffuse = color1;\n  vSpecular = color2;\n";
    }
    s += "  vFog = d3d_FogFactor(d3d_LightFlags.w != 0 ? length(eye) : abs(eye.z));\n";
  }
  s += "  gl_Position = d3d_FixPosition(gl_Position);\n}\n";
  return s;
}

std::string FFPixelShaderSource(const FFPixelKey& key) {
  std::string s = kPixelPreamble;
  for (unsigned i = 0; i < key.stageCount; ++i)
    if (key.stages[i].textured && UsesTexture(key.stages[i]))
      s += Line("uniform sampler2D d3d_Sampler%d;\n", static_cast<int>(i));
  s += R"(void main() {
  vec4 diffuse = vDiffuse;
  vec4 specular = vSpecular;
  vec4 current = diffuse;
  vec4 temp = vec4(0.0);
)";
  for (unsigned i = 0; i < key.stageCount; ++i) {
    const FFStage& st = key.stages[i];
    const int n = static_cast<int>(i);
    if (UsesTexture(st)) {
      if (st.textured)
        s += Line("  vec4 tex%d = texture(d3d_Sampler%d, vTexCoord%d.xy);\n", n, n, n);
      else
        s += Line("  vec4 tex%d = vec4(1.0);\n", n);
    }
    const std::string color = StageOp(st.colorOp, StageArg(st.colorArg0, i, false), StageArg(st.colorArg1, i, false),
                                      StageArg(st.colorArg2, i, false), i);
    std::string alpha = "current.a";  // a disabled alpha operation passes alpha on unchanged
    if (st.alphaOp != D3DTOP_DISABLE) {
      alpha = "(";
      alpha += StageOp(st.alphaOp, StageArg(st.alphaArg0, i, true), StageArg(st.alphaArg1, i, true),
                       StageArg(st.alphaArg2, i, true), i);
      alpha += ").a";
    }
    const char* target = (st.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current";
    s += "  {\n    vec3 c = clamp((";
    s += color;
    s += ").rgb, 0.0, 1.0);\n    float a = clamp(";
    s += alpha;
    s += ", 0.0, 1.0);\n    ";
    s += target;
    s += " = vec4(c, a);\n  }\n";
  }
  if (key.specular) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  s += key.fog || key.alphaTest ? "  oColor = d3d_FinishPixel(current);\n}\n" : "  oColor = current;\n}\n";
  return s;
}

std::string EffectVertexShaderSource(const std::string& common, const std::string& body, int firstLine) {
  std::string s = kVertexInputs;
  s += kUpperTexCoordInputs;
  s += kVertexPreamble;
  s += common;
  s += Line("#define main d3d_effect_main\n#line %d\n", firstLine);
  s += body;
  s += R"(
#undef main
void main() {
  vDiffuse = vec4(1.0);
  vSpecular = vec4(0.0);
  vTexCoord0 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord1 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord2 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord3 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord4 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord5 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord6 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord7 = vec4(0.0, 0.0, 0.0, 1.0);
  vFog = 1.0;
  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
  d3d_effect_main();
  gl_Position = d3d_FixPosition(gl_Position);
}
)";
  return s;
}

std::string EffectPixelShaderSource(const std::string& common, const std::string& body, int firstLine) {
  std::string s = kPixelPreamble;
  s += common;
  s += Line("#define main d3d_effect_main\n#line %d\n", firstLine);
  s += body;
  s += R"(
#undef main
void main() {
  oColor = vec4(0.0);
  d3d_effect_main();
  oColor = d3d_FinishPixel(oColor);
}
)";
  return s;
}
