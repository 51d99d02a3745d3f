// Effects in the project's text format: parsing, parameters, passes that draw, errors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/D3DX9Effect.h"
#include "platform/GLDevice.h"
#include "platform/GLLoader.h"
#include "platform/ShaderCounts.h"
#include "tests/platform/DeviceFixture.h"

namespace {

// A shader effect and a fixed-function one, as effect files are written.
constexpr const char* kEffect = R"(// A textured sprite effect.
/* Block comments: texture tCommented; string sCommented = "no.dds"; are not declarations
   for the parser (the engine's own scan does not know comments and is tested below). */
int dwClearColor = 0xFF102030;             // ARGB
float fAlpha : OPACITY = 0.5f;
float4 vTint = {1.0, 0.5, 0.25, 1.0};
float4x4 mWorldViewProj : WORLDVIEWPROJECTION;
bool bEnabled = true;
float fWeights[3] = {1, 2, 3};
string sName = "sprite";
texture tDiffuse < string ResourceName = "diffuse"; >;
string sDiffuse = "grass.dds";
sampler2D sDiffuseSampler = sampler_state {
  Texture = <tDiffuse>;
  MinFilter = Point;
  MagFilter = Point;
  AddressU = Clamp;
  AddressV = Clamp;
};

technique Sprite {
  pass P0 {
    VertexShader = SpriteVS;
    PixelShader = compile ps_2_0 SpritePS();
    AlphaBlendEnable = false;
    CullMode = None;
    ZEnable = false;
  }
}

technique FixedFunction {
  pass Only {
    VertexShader = NULL;
    PixelShader = NULL;
    Lighting = false;
    CullMode = None;
    ZEnable = false;
    TextureFactor = <dwClearColor>;
    ProjectionTransform = <mWorldViewProj>;
    Texture[0] = <tDiffuse>;
    MinFilter[0] = Point;
    MagFilter[0] = Point;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = TFactor;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = TFactor;
  }
}

vertex_shader SpriteVS {
  void main() {
    gl_Position = iPosition * mWorldViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader SpritePS {
  void main() {
    // Braces in comments do not end the block: }
    vec4 c = texture(sDiffuseSampler, vTexCoord0.xy) * vTint;
    oColor = bEnabled ? vec4(c.rgb, fAlpha) : vec4(0.0);
  }
}
)";

// The engine's scan of an effect file for textures it loads itself: tokens cut at blank,
// comma, tab, newline and semicolon, compared lower-cased, up to the first "technique";
// each "texture" names a parameter tX whose partner is sX.
std::vector<std::string> ScanTexturePairs(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    // Characters such as '=' and '<' are not separators and stay in the tokens. "texture tDiffuse
    // < string" gives "texture", "tDiffuse", "<", "string", while the sampler's "Texture =
    // <tDiffuse>;" gives "Texture", "=", "<tDiffuse>", so the name recorded for it is "=". Runs of
    // separators produce no empty tokens, because a token is pushed only when it has characters.
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == ';') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  // The last token has no separator behind it when the text ends without a newline, so it is
  // pushed here.
  if (!token.empty()) tokens.push_back(token);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string lower = tokens[i];
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Whole tokens are compared, so the word "textured" in a comment does not count as "texture".
    // Leaving the loop here is what keeps GLSL calls and the Texture states of passes out of the
    // result.
    if (lower == "technique") break;
    if (lower == "texture" && i + 1 < tokens.size()) names.push_back(tokens[i + 1]);
  }
  return names;
}

// Adds to the device fixture a way to build an effect from text and a projection in pixels.
// device_, the window, the sizes and the drawing and read-back helpers come from DeviceTest. The
// tests own what Create and MakeTexture return and release it themselves.
class EffectTest : public DeviceTest {
 protected:
  // Returns the new effect with one reference for the caller to release, or null when creation
  // fails. The length passed includes the terminating zero. The messages and the HRESULT are
  // optional, so tests that expect success can leave them out, and tests of errors can check code
  // and text together.
  ID3DXEffect* Create(const char* text, std::string* messages = nullptr, HRESULT* result = nullptr) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(device_, text, static_cast<UINT>(std::strlen(text) + 1), nullptr, nullptr, 0,
                                        nullptr, &effect, &errors);
    // The text lives in the error buffer, so it is copied into the string before the buffer is
    // released. The buffer is released even when the caller did not ask for the messages.
    if (errors != nullptr) {
      if (messages != nullptr) *messages = static_cast<const char*>(errors->GetBufferPointer());
      errors->Release();
    }
    if (result != nullptr) *result = hr;
    return effect;
  }

  // The 2D camera's projection for the shader: pixels, y down, depth 0..1.
  static D3DMATRIX PixelProjection() {
    // The shader multiplies a row vector by this matrix, so the translation sits in the fourth
    // row. x becomes 2x / kWidth - 1, which takes 0 to -1 and kWidth to 1; y becomes 1 - 2y /
    // kHeight, which takes 0 to 1 at the top and kHeight to -1 at the bottom. The braces zero the
    // remaining elements.
    D3DMATRIX projection{};
    projection._11 = 2.0f / kWidth;
    projection._22 = -2.0f / kHeight;
    projection._33 = projection._44 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    return projection;
  }
};

// Reads each kind of parameter back as declared, then checks the descriptions, the two ways of
// naming a parameter, the setters' conversions and refusals, and the walk through the techniques.
// The later steps overwrite values that the earlier ones read, so the initial values must be
// checked first.
TEST_F(EffectTest, ParametersKeepTheirTypesInitialValuesAndSemantics) {
  std::string messages;
  ID3DXEffect* effect = Create(kEffect, &messages);
  ASSERT_NE(effect, nullptr) << messages;

  INT colour = 0;
  ASSERT_EQ(effect->GetInt("dwClearColor", &colour), D3D_OK);
  // 0xFF102030 does not fit a signed 32-bit int as a positive number. The parameter keeps its
  // bits, so the comparison is made unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(colour), 0xFF102030u);
  float alpha = 0;
  // The semantic is declared as OPACITY and looked up as "opacity", so the search must ignore
  // case.
  ASSERT_EQ(effect->GetFloat(effect->GetParameterBySemantic(nullptr, "opacity"), &alpha), D3D_OK);
  EXPECT_EQ(alpha, 0.5f);
  float tint[4] = {};
  ASSERT_EQ(effect->GetVector("vTint", reinterpret_cast<D3DXVECTOR4*>(tint)), D3D_OK);
  EXPECT_EQ(tint[2], 0.25f);
  BOOL enabled = FALSE;
  ASSERT_EQ(effect->GetBool("bEnabled", &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
  const char* name = nullptr;
  ASSERT_EQ(effect->GetString("sName", &name), D3D_OK);
  EXPECT_STREQ(name, "sprite");
  float weight = 0;
  ASSERT_EQ(effect->GetFloat(effect->GetParameterElement("fWeights", 2), &weight), D3D_OK);
  EXPECT_EQ(weight, 3.0f);
  // The array has three elements, 0 to 2, so index 3 is the first one outside and gives a null
  // handle.
  EXPECT_EQ(effect->GetParameterElement("fWeights", 3), nullptr);

  // What GetParameterDesc should report for one parameter. A null semantic means that the semantic
  // is not compared for that row.
  struct Shape {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns, elements;
    const char* semantic;
  };
  // elements is 0 for a parameter that is not an array and the declared length for one that is, so
  // fWeights[3] is a 1 by 1 scalar with 3 elements. Textures and samplers report 1 row and 1
  // column although they hold no numbers.
  const Shape shapes[] = {
      {"dwClearColor", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, nullptr},
      {"vTint", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, nullptr},
      {"mWorldViewProj", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, "WORLDVIEWPROJECTION"},
      {"fWeights", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 3, nullptr},
      {"tDiffuse", D3DXPC_OBJECT, D3DXPT_TEXTURE, 1, 1, 0, nullptr},
      {"sDiffuseSampler", D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 0, nullptr},
  };
  for (const Shape& s : shapes) {
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect->GetParameterDesc(s.name, &desc), D3D_OK) << s.name;
    EXPECT_EQ(desc.Class, s.cls) << s.name;
    EXPECT_EQ(desc.Type, s.type) << s.name;
    EXPECT_EQ(desc.Rows, s.rows) << s.name;
    EXPECT_EQ(desc.Columns, s.columns) << s.name;
    EXPECT_EQ(desc.Elements, s.elements) << s.name;
    if (s.semantic != nullptr) {
      EXPECT_STREQ(desc.Semantic, s.semantic) << s.name;
    }
  }
  EXPECT_EQ(effect->GetParameterByName(nullptr, "tCommented"), nullptr) << "comments are comments";
  EXPECT_EQ(effect->GetParameterByName(nullptr, "missing"), nullptr);
  // Handles returned by the effect and the names as text reach the same parameter.
  D3DXHANDLE handle = effect->GetParameterByName(nullptr, "fAlpha");
  // The write goes through the handle and the read through the name, so the new value shows up
  // only if both lead to the same parameter.
  ASSERT_EQ(effect->SetFloat(handle, 0.75f), D3D_OK);
  ASSERT_EQ(effect->GetFloat("fAlpha", &alpha), D3D_OK);
  EXPECT_EQ(alpha, 0.75f);

  // Conversions between the setter's type and the parameter's, as D3DX makes them.
  ASSERT_EQ(effect->SetFloat("dwClearColor", 7.9f), D3D_OK);
  effect->GetInt("dwClearColor", &colour);
  // The float 7.9 was cut towards zero, not rounded to 8.
  EXPECT_EQ(colour, 7);
  ASSERT_EQ(effect->SetInt("bEnabled", 5), D3D_OK);
  effect->GetBool("bEnabled", &enabled);
  // Compared with TRUE itself rather than tested for being nonzero: the 5 must be stored as a
  // normalised 1.
  EXPECT_EQ(enabled, TRUE);
  D3DMATRIX m{};
  // Each element holds its row-major index, so a transposed copy is noticed. _42 is row 4, column
  // 2, which is m[3][1], index 13; transposed, it would read m[1][3], which is 7.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i);
  ASSERT_EQ(effect->SetMatrix("mWorldViewProj", &m), D3D_OK);
  D3DMATRIX back{};
  ASSERT_EQ(effect->GetMatrix("mWorldViewProj", &back), D3D_OK);
  EXPECT_EQ(back._42, 13.0f);
  // Numbers convert between scalar types, but the class has to match: a matrix does not go into a
  // vector, a vector into a matrix, or a string into a float. Each refusal is an error code and
  // not a partial write that succeeds.
  EXPECT_EQ(effect->SetMatrix("vTint", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetVector("mWorldViewProj", reinterpret_cast<const D3DXVECTOR4*>(tint)), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetString("fAlpha", "x"), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetString("sName", "other"), D3D_OK);
  // The pointer is fetched again after SetString, so the check does not depend on what became of
  // the text behind the earlier one.
  effect->GetString("sName", &name);
  EXPECT_STREQ(name, "other");

  D3DXHANDLE technique = nullptr;
  // A null handle starts the walk and each handle found is passed back in to get the next. After
  // the last technique the call returns S_FALSE and writes null. S_FALSE still counts as success
  // for SUCCEEDED, so a loop has to test the code or the handle itself.
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &technique), D3D_OK);
  EXPECT_STREQ(technique, "Sprite");
  ASSERT_EQ(effect->FindNextValidTechnique(technique, &technique), D3D_OK);
  EXPECT_STREQ(technique, "FixedFunction");
  EXPECT_EQ(effect->FindNextValidTechnique(technique, &technique), S_FALSE);
  EXPECT_EQ(technique, nullptr);
  D3DXTECHNIQUE_DESC tdesc{};
  ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechniqueByName("FixedFunction"), &tdesc), D3D_OK);
  EXPECT_EQ(tdesc.Passes, 1u);
  // The technique is given by its name as text, which works as a handle just as it does for
  // parameters.
  EXPECT_STREQ(effect->GetPass("Sprite", 0), "P0");
  effect->Release();
}

// Scripts hand any float to an int parameter: numbers beyond 32 bits saturate and NaN gives
// 0 instead of an undefined conversion; hexadecimal colours keep their bits.
TEST_F(EffectTest, FloatsGivenToIntParametersSaturate) {
  std::string messages;
  ID3DXEffect* effect = Create(kEffect, &messages);
  ASSERT_NE(effect, nullptr) << messages;
  // The accepted range runs from -2^31 to 2^32 - 1, so that both negative ints and colours with a
  // high alpha byte fit. 1e30 therefore stops at 0xFFFFFFFF and -1e30 at 0x80000000. 4294967040 is
  // 2^32 - 256, the largest float below 2^32, and becomes 0xFFFFFF00 exactly. -7.9 is cut to -7,
  // which is 0xFFFFFFF9.
  const struct {
    float given;
    std::uint32_t bits;
  } cases[] = {
      {1e30f, 0xFFFFFFFFu}, {-1e30f, 0x80000000u}, {std::nanf(""), 0u}, {4294967040.0f, 0xFFFFFF00u}, {-7.9f, 0xFFFFFFF9u},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(effect->SetFloat("dwClearColor", c.given), D3D_OK) << c.given;
    INT value = 0;
    ASSERT_EQ(effect->GetInt("dwClearColor", &value), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t>(value), c.bits) << c.given;
  }
  effect->Release();
}

TEST_F(EffectTest, TheEngineTextureScanFindsThePairsOfAFileAsWritten) {
  // The scan stops at the first technique; the shader blocks come after it, so GLSL calls of
  // texture() never look like declarations. It also meets the commented declaration and the
  // sampler's "Texture =" (whose partner "s" does not exist); only tDiffuse has a string partner.
  ID3DXEffect* effect = Create(kEffect);
  ASSERT_NE(effect, nullptr);
  std::vector<std::string> loaded;
  for (std::string name : ScanTexturePairs(kEffect)) {
    // Turns a texture's name into its partner's: "tDiffuse" becomes "sDiffuse", and the "=" picked
    // up from the sampler becomes "s". Indexing the first character is valid because the scan
    // records no empty tokens. The loop variable is a copy, so the change stays local.
    name[0] = 's';
    const char* file = nullptr;
    D3DXHANDLE partner = effect->GetParameterByName(nullptr, name.c_str());
    // The null test comes first, so GetString is not asked about a name that has no parameter.
    // "sCommented" ends here, because the effect's parser skips the comment that mentions it.
    if (partner != nullptr && SUCCEEDED(effect->GetString(partner, &file))) loaded.push_back(file);
  }
  EXPECT_EQ(loaded, std::vector<std::string>{"grass.dds"});
  effect->Release();
}

// Draws four quads in one scene, two with each technique, changing a parameter between the two
// draws of each pass. All results are read back once at the end, so the quads lie apart from each
// other in the picture.
TEST_F(EffectTest, ShaderAndFixedFunctionPassesDrawWithTheTextureParameter) {
  ID3DXEffect* effect = Create(kEffect);
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
  ASSERT_EQ(effect->SetTexture("tDiffuse", texture), D3D_OK);
  texture->Release();  // the effect holds its own reference
  const D3DMATRIX projection = PixelProjection();
  ASSERT_EQ(effect->SetMatrix("mWorldViewProj", &projection), D3D_OK);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetFVF(kTexturedFvf);
  // Direct3D 9 puts pixel centres on whole coordinates, so the corners are moved by half a pixel
  // to make the quad from 0 to 8 cover exactly pixels 0 to 7. The four vertices are in strip
  // order: top left, top right, bottom left, bottom right. u runs from 0 to 1 over the width, so
  // with point sampling the 2 by 1 texture gives red on the left half and green on the right.
  auto quad = [&](float x0, float y0, float x1, float y1) {
    const TexturedVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 0, 0}, {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, 0},
                                 {x0 - 0.5f, y1 - 0.5f, 0.5f, 0, 1}, {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
  };
  ASSERT_EQ(effect->SetTechnique("Sprite"), D3D_OK);
  UINT passes = 0;
  // With this flag End leaves the pass's states on the device. That is harmless here, because the
  // second technique sets the states its own draws need.
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  quad(0, 0, 8, 4);
  // A parameter changed inside the pass reaches the shader at CommitChanges.
  const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  effect->SetVector("vTint", reinterpret_cast<const D3DXVECTOR4*>(blue));
  // Setting a parameter while a pass is open changes the effect's value; CommitChanges carries it
  // to the device. Without the call this quad would still be drawn with the first tint.
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  quad(0, 8, 8, 12);
  effect->EndPass();
  effect->End();

  // The fixed-function technique: texture times the texture factor taken from dwClearColor.
  effect->SetInt("dwClearColor", static_cast<INT>(0xFF808080u));
  ASSERT_EQ(effect->SetTechnique("FixedFunction"), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // The factor 0xFF808080 is about 0.5 per channel, so the texels 0xFFFF0000 and 0xFF00FF00 come
  // out as 0xFF800000 and 0xFF008000.
  quad(16, 0, 24, 4);
  effect->SetInt("dwClearColor", static_cast<INT>(0xFFFFFFFFu));
  // TextureFactor is bound to dwClearColor rather than given as a number, so CommitChanges has to
  // evaluate the state again. The white factor then leaves the texel as it is.
  effect->CommitChanges();
  quad(16, 8, 24, 12);
  effect->EndPass();
  effect->End();
  device_->EndScene();

  const std::vector<std::uint32_t> p = ReadBack();
  // The positions are taken at the edges. (3, 3) is the last pixel of the red half and of the
  // quad's rows, (4, 0) the first of the green half, (8, 0) the first column outside and (0, 4)
  // the first row below. A half-pixel error in the geometry or the texture coordinates would move
  // one of them.
  EXPECT_THAT(Pixel(p, 0, 0), NearColour(0xFFFF0000)) << "red texel times (1, .5, .25)";
  EXPECT_THAT(Pixel(p, 3, 3), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 4, 0), NearColour(0xFF008000)) << "green texel times (1, .5, .25)";
  EXPECT_THAT(Pixel(p, 8, 0), NearColour(0xFF000000)) << "outside the quad";
  EXPECT_THAT(Pixel(p, 0, 4), NearColour(0xFF000000));
  EXPECT_THAT(Pixel(p, 0, 8), NearColour(0xFF000000)) << "red texel times blue";
  EXPECT_THAT(Pixel(p, 4, 8), NearColour(0xFF000000)) << "green texel times blue";
  EXPECT_THAT(Pixel(p, 16, 0), NearColour(0xFF800000));
  EXPECT_THAT(Pixel(p, 20, 0), NearColour(0xFF008000));
  EXPECT_THAT(Pixel(p, 16, 8), NearColour(0xFFFF0000));
  effect->Release();
}

TEST_F(EffectTest, BeginSavesAndEndRestoresTheDeviceStateUnlessToldNotTo) {
  ID3DXEffect* effect = Create(kEffect);
  ASSERT_NE(effect, nullptr);
  effect->SetTechnique("FixedFunction");
  // Both values differ from what the FixedFunction pass sets, which is lighting off and a factor
  // of 0xFF102030 from dwClearColor. Otherwise a missing restore could not be told from a working
  // one.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x11223344);
  UINT passes = 0;
  // The saving run has to come first. Its End brings back the caller's values, so the second run
  // starts from the same state; in the other order the pass's values left behind would be what the
  // saving run saved.
  for (DWORD flags : {DWORD{0}, D3DXFX_DONOTSAVESTATE}) {
    ASSERT_EQ(effect->Begin(&passes, flags), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DWORD lighting = TRUE, factor = 0;
    device_->GetRenderState(D3DRS_LIGHTING, &lighting);
    device_->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
    EXPECT_EQ(factor, 0xFF102030u);
    effect->EndPass();
    effect->End();
    device_->GetRenderState(D3DRS_LIGHTING, &lighting);
    device_->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(lighting, static_cast<DWORD>(flags == 0 ? TRUE : FALSE)) << "flags " << flags;
    EXPECT_EQ(factor, flags == 0 ? 0x11223344u : 0xFF102030u) << "flags " << flags;
  }
  // End has closed the effect, so a pass can no longer be started.
  EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL) << "outside Begin/End";
  effect->Release();
}

// A saving Begin copies nothing; a part of the state is copied just before its first change,
// and End puts back what changed, whether the pass or the caller changed it, also when
// another effect's save was open over it. Every part of the state, each in two values; the
// world, view and projection set by the caller stay as the caller set them (the effects here
// set no transform).
TEST_F(EffectTest, EndPutsBackEveryPartThatChangedAndCopiesOnlyThose) {
  // Two separate effects are needed because their Begin and End pairs are nested further down. The
  // pass sets a single render state, which keeps the number of parts it causes to be saved known.
  ID3DXEffect* outer = Create("technique T { pass P { CullMode = None; } }");
  ID3DXEffect* inner = Create("technique T { pass P { CullMode = None; } }");
  ASSERT_TRUE(outer != nullptr && inner != nullptr);
  ASSERT_EQ(outer->SetTechnique("T"), D3D_OK);
  ASSERT_EQ(inner->SetTechnique("T"), D3D_OK);
  // The counter of saved state parts belongs to GLDevice and not to the Direct3D interface, hence
  // the cast.
  GLDevice* gl = dynamic_cast<GLDevice*>(device_);
  ASSERT_NE(gl, nullptr);
  IDirect3DTexture9* textures[2] = {MakeTexture(1, 1, {0xFFFF0000}), MakeTexture(1, 1, {0xFF00FF00})};
  IDirect3DVertexBuffer9* vertices[2] = {};
  IDirect3DIndexBuffer9* indices[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices[i], nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices[i], nullptr), D3D_OK);
  }
  // Turns a value of any type into a string of its raw bytes, so states as different as a DWORD, a
  // viewport and a pointer can be compared in one loop. Strings for several values can be joined
  // with +.
  auto bytes = [](const auto& value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
  // An identity matrix with x as its translation along the first axis, so x of 0 and 1 gives two
  // matrices that differ in one element.
  auto matrix = [](float x) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    return m;
  };
  // One part of the device state, with a setter for two distinct values and a getter that returns
  // the current value as bytes. callers marks the transforms, which follow other rules in the loop
  // below.
  struct Case {
    const char* name;
    std::function<void(int)> set;  // value 0 or 1
    std::function<std::string()> get;
    bool callers = false;  // the caller's part: no effect puts it back
  };
  // A local copy of the pointer, so the lambdas can capture it by value instead of capturing the
  // fixture.
  IDirect3DDevice9* d = device_;
  const std::vector<Case> cases = {
      {"render state", [d](int v) { d->SetRenderState(D3DRS_ZFUNC, v == 0 ? D3DCMP_LESS : D3DCMP_GREATER); },
       [d, bytes] { DWORD x = 0; d->GetRenderState(D3DRS_ZFUNC, &x); return bytes(x); }},
      {"stage state", [d](int v) { d->SetTextureStageState(1, D3DTSS_COLOROP, v == 0 ? D3DTOP_DISABLE : D3DTOP_ADD); },
       [d, bytes] { DWORD x = 0; d->GetTextureStageState(1, D3DTSS_COLOROP, &x); return bytes(x); }},
      {"sampler state", [d](int v) { d->SetSamplerState(3, D3DSAMP_MAGFILTER, v == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR); },
       [d, bytes] { DWORD x = 0; d->GetSamplerState(3, D3DSAMP_MAGFILTER, &x); return bytes(x); }},
      {"texture", [d, &textures](int v) { d->SetTexture(2, textures[v]); },
       [d, bytes] {
         IDirect3DBaseTexture9* t = nullptr;
         d->GetTexture(2, &t);
         // GetTexture adds a reference, which is given back at once. Just the address is compared,
         // so the texture does not have to be kept. The getters for the stream and the indices do
         // the same.
         if (t != nullptr) t->Release();
         return bytes(t);
       }},
      {"world", [d, matrix](int v) { const D3DMATRIX m = matrix(float(v)); d->SetTransform(D3DTS_WORLD, &m); },
       [d, bytes] { D3DMATRIX m{}; d->GetTransform(D3DTS_WORLD, &m); return bytes(m); }, true},
      {"projection", [d, matrix](int v) { const D3DMATRIX m = matrix(float(v)); d->SetTransform(D3DTS_PROJECTION, &m); },
       [d, bytes] { D3DMATRIX m{}; d->GetTransform(D3DTS_PROJECTION, &m); return bytes(m); }, true},
      {"viewport", [d](int v) { const D3DVIEWPORT9 vp{0, 0, DWORD(10 + v), 10, 0.0f, 1.0f}; d->SetViewport(&vp); },
       [d, bytes] { D3DVIEWPORT9 vp{}; d->GetViewport(&vp); return bytes(vp); }},
      {"scissor", [d](int v) { const RECT r{0, 0, 10 + v, 10}; d->SetScissorRect(&r); },
       [d, bytes] { RECT r{}; d->GetScissorRect(&r); return bytes(r); }},
      {"material", [d](int v) { D3DMATERIAL9 m{}; m.Power = float(v); d->SetMaterial(&m); },
       [d, bytes] { D3DMATERIAL9 m{}; d->GetMaterial(&m); return bytes(m); }},
      {"light", [d](int v) { d->LightEnable(0, FALSE); d->LightEnable(1, v == 0 ? FALSE : TRUE); },
       [d, bytes] { BOOL a = TRUE, b = TRUE; d->GetLightEnable(0, &a); d->GetLightEnable(1, &b); return bytes(a) + bytes(b); }},
      {"FVF", [d](int v) { d->SetFVF(v == 0 ? kTexturedFvf : kScreenFvf); },
       [d, bytes] { DWORD x = 0; d->GetFVF(&x); return bytes(x); }},
      {"stream", [d, &vertices](int v) { d->SetStreamSource(0, vertices[v], 4u * v, 20); },
       [d, bytes] {
         IDirect3DVertexBuffer9* b = nullptr;
         UINT offset = 0, stride = 0;
         d->GetStreamSource(0, &b, &offset, &stride);
         if (b != nullptr) b->Release();
         return bytes(b) + bytes(offset) + bytes(stride);
       }},
      {"indices", [d, &indices](int v) { d->SetIndices(indices[v]); },
       [d, bytes] {
         IDirect3DIndexBuffer9* b = nullptr;
         d->GetIndices(&b);
         if (b != nullptr) b->Release();
         return bytes(b);
       }},
  };
  UINT passes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pass sets CullMode to None, so starting from CCW makes sure that it really changes
    // something to be saved. It is set anew for each case.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    c.set(0);
    const std::string before = c.get();
    c.set(1);
    // Without a difference between the two values, the checks for a restored value would pass
    // whatever End does.
    ASSERT_NE(c.get(), before) << "the two values must differ";
    c.set(0);
    // Unchanged by the caller: only the pass's render state is copied and put back.
    std::uint64_t copied = gl->StatePartsSaved();
    ASSERT_EQ(outer->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(gl->StatePartsSaved(), copied) << "Begin copies nothing";
    outer->BeginPass(0);
    outer->EndPass();
    outer->End();
    // The pass touches one part, the render states, so exactly one is copied. The part the case is
    // about has been left alone and must neither be copied nor altered.
    EXPECT_EQ(gl->StatePartsSaved() - copied, 1u);
    EXPECT_EQ(c.get(), before);
    DWORD cull = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    // Changed by the caller inside the pass, and again inside another effect's pass.
    copied = gl->StatePartsSaved();
    outer->Begin(&passes, 0);
    outer->BeginPass(0);
    c.set(1);
    // The limit is 2 and not an exact count, because the render state case changes a part the pass
    // has already caused to be saved, and that part is not copied twice.
    EXPECT_LE(gl->StatePartsSaved() - copied, 2u) << "the pass's part and this one at most";
    // The inner effect opens its own save on top of the outer one while the value is 1. Setting 0
    // inside must be undone to 1 by the inner End, and to the original 0 by the outer End.
    inner->Begin(&passes, 0);
    inner->BeginPass(0);
    c.set(0);
    inner->EndPass();
    inner->End();
    // For the transforms, the 0 set inside the inner pass survives the inner End. The value is
    // then set to 1 before the outer End, so that it can be seen to survive that one as well. It
    // is put back to 0 by hand, as no End does it.
    if (c.callers) {
      EXPECT_EQ(c.get(), before) << "the caller's last value stays";
      c.set(1);
      outer->EndPass();
      outer->End();
      EXPECT_NE(c.get(), before) << "the caller's last value stays";
      c.set(0);
      continue;
    }
    EXPECT_NE(c.get(), before) << "the inner End puts back the outer pass's value";
    outer->EndPass();
    outer->End();
    EXPECT_EQ(c.get(), before);
  }
  // The device's bindings are cleared before the buffers and textures are released, so it no
  // longer refers to them. Clearing again in the second round changes nothing.
  for (int i = 0; i < 2; ++i) {
    device_->SetTexture(2, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    textures[i]->Release();
    vertices[i]->Release();
    indices[i]->Release();
  }
  inner->Release();
  outer->Release();
}

// An effect whose pass sets a transform keeps the world, view and projection: End puts back
// what the caller had, whoever changed them in between.
TEST_F(EffectTest, AnEffectThatSetsATransformPutsTheTransformsBack) {
  // The parameter m is never set, because its value does not matter. What counts is that the pass
  // contains a transform state, which makes this effect keep the transforms.
  ID3DXEffect* effect = Create("float4x4 m; technique T { pass P { WorldTransform[0] = <m>; } }");
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->SetTechnique("T"), D3D_OK);
  D3DXMATRIX before, inside, after;
  D3DXMatrixTranslation(&before, 1, 2, 3);
  D3DXMatrixTranslation(&inside, 4, 5, 6);
  // The pass sets the world transform alone, yet all three must come back. The caller overwrites
  // each one in turn inside the pass, and End has to replace the translation (4, 5, 6) with the
  // earlier (1, 2, 3).
  for (D3DTRANSFORMSTATETYPE which : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
    device_->SetTransform(which, &before);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    effect->BeginPass(0);
    device_->SetTransform(which, &inside);
    effect->EndPass();
    effect->End();
    device_->GetTransform(which, &after);
    // Exact comparison is right here, because the matrix is put back as a copy and not
    // recalculated.
    EXPECT_EQ(after, before) << "transform " << which;
  }
  effect->Release();
}

// A texture put back by End is the one the next draw samples.
TEST_F(EffectTest, TheTexturePutBackByEndIsTheOneDrawn) {
  ID3DXEffect* effect = Create("technique T { pass P { CullMode = None; } }");
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->SetTechnique("T"), D3D_OK);
  IDirect3DTexture9* red = MakeTexture(1, 1, {0xFFFF0000});
  IDirect3DTexture9* green = MakeTexture(1, 1, {0xFF00FF00});
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  // The stage passes its first argument on unmixed, so the pixels show the texture's colour
  // without the vertex colour.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTexture(0, red);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  effect->BeginPass(0);
  device_->SetTexture(0, green);
  DrawScreenQuad(0, 0, 4, 4);
  effect->EndPass();
  effect->End();
  // No texture is set between End and this draw. Red appears only if End restored the binding that
  // drawing uses, and not just the value that GetTexture would report.
  DrawScreenQuad(4, 0, 8, 4);
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, 1, 1), NearColour(0xFF00FF00));
  EXPECT_THAT(Pixel(p, 5, 1), NearColour(0xFFFF0000));
  device_->SetTexture(0, nullptr);
  red->Release();
  green->Release();
  effect->Release();
}

// The game's close path: WM_CLOSE reaches DefWindowProc, which destroys the window; the device
// is released later. Until then the device is lost, and its release frees what it holds (an
// effect pass's shaders, bound resources, the back buffer) without touching the dead window.
TEST_F(EffectTest, ADeviceWhoseWindowIsDestroyedFirstIsLostAndReleasesEverything) {
  ID3DXEffect* effect = Create(kEffect);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->SetTechnique("Sprite"), D3D_OK);
  UINT passes = 0;
  // Begun without saving, so the Sprite pass's shaders are still set on the device after End and
  // are part of what the device has to free at the end.
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  effect->EndPass();
  effect->End();
  effect->Release();  // the device's state keeps the pass's shader stages
  IDirect3DTexture9* bound = MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_NE(bound, nullptr);
  device_->SetTexture(0, bound);
  bound->Release();  // only the device holds it now
  // Held by the test and never bound, unlike the texture before it, so that a resource is released
  // by its owner after the window is gone.
  IDirect3DTexture9* held = MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_NE(held, nullptr);

  ASSERT_TRUE(DestroyWindow(hwnd_));
  // The handle no longer names a window, so nothing may use or destroy it again.
  hwnd_ = nullptr;

  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST) << "no Reset can bring the window back";
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Reset takes a pointer it may write through, so it gets a copy and the fixture's parameters
  // stay as they are.
  D3DPRESENT_PARAMETERS p = parameters_;
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
  // Frames of a lost device draw nothing and fail nothing.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawScreenQuad(0, 0, 8, 8);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(device_->GetDisplayMode(0, &mode), D3D_OK);

  // Size events of another window reach the device's event watch, which must not look at
  // the destroyed one.
  HWND other = CreateWindowEx(0, "CorvanexDeviceTest", "other", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32);
  ASSERT_NE(other, nullptr);
  // The size goes from 32 by 32 to 48 by 40, so the move also causes a size event while the lost
  // device still exists.
  ASSERT_TRUE(MoveWindow(other, 0, 0, 48, 40, TRUE));
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);

  held->Release();  // resources still go away on their own
  // A count of 0 shows that nothing still holds the device: neither the released effect nor the
  // bound texture has kept a reference. The pointer is cleared because the object is gone.
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  DestroyWindow(other);
}

TEST_F(EffectTest, TextThatDoesNotParseReportsTheLineAndGivesNoEffect) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;  // part of the message, with its line
  };
  const Case cases[] = {
      {"unknown state", "float f;\ntechnique T {\n  pass P {\n    AlphaBlendEnabel = true;\n  }\n}\n",
       "(line 4): unknown state 'AlphaBlendEnabel'"},
      {"unknown value", "technique T {\n  pass P {\n    SrcBlend = SrcAlfa;\n  }\n}\n",
       "(line 3): unknown value 'SrcAlfa' for 'SrcBlend'"},
      {"missing semicolon", "float a = 1\nfloat b = 2;\ntechnique T { pass P { } }\n",
       "(line 2): expected ';' after parameter 'a'"},
      {"wrong initial value count", "\n\nfloat4 v = {1, 2, 3};\ntechnique T { pass P { } }\n",
       "(line 3): 'v' needs 4 initial values, has 3"},
      {"unknown shader", "technique T {\n pass P {\n  PixelShader = Missing;\n }\n}\n",
       "(line 3): no pixel_shader named 'Missing'"},
      {"parameter of the wrong type", "float f;\ntechnique T {\n pass P {\n  Texture[0] = <f>;\n }\n}\n",
       "(line 4): parameter 'f' does not fit state 'Texture'"},
      {"unclosed comment", "float f;\n/* never closed\ntechnique T { pass P { } }\n", "(line 2): comment not closed"},
      {"no technique", "float f;\n", "the effect has no technique"},
      {"duplicate parameter", "float f;\nint f;\ntechnique T { pass P { } }\n", "(line 2): parameter 'f' declared twice"},
  };
  for (const Case& c : cases) {
    std::string messages;
    HRESULT hr = D3D_OK;
    ID3DXEffect* effect = Create(c.text, &messages, &hr);
    EXPECT_EQ(effect, nullptr) << c.name;
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.name;
    // The expected text is searched for within the message, so whatever stands before the line
    // number does not matter.
    EXPECT_NE(messages.find(c.expected), std::string::npos) << c.name << ": " << messages;
    // Reached with an effect only when the check above has failed; the effect is released so that
    // the remaining cases can go on.
    if (effect != nullptr) effect->Release();
  }
}

TEST_F(EffectTest, NumbersBeyondWhatTheyBecomeAreErrorsAtTheirLine) {
  // Each number would be cut to an int or a float it does not fit.
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The rows go past the limits in different ways. 0x100000000 is 2^32, one more than an int
  // parameter takes, and -2147483649 is one below its smallest value. 3e38 fits a float and 4e38
  // does not, so the error comes from the last element alone. 1e999 exceeds a double and
  // 0x10000000000000000 is 2^64, so both fail as numbers, before a type is considered.
  const Case cases[] = {
      {"int beyond 32 bits", "float f;\nint i = 0x100000000;\ntechnique T { pass P { } }\n",
       "(line 2): an initial value of 'i' is out of range"},
      {"int below -2^31", "int i[2] = {0, -2147483649};\ntechnique T { pass P { } }\n",
       "(line 1): an initial value of 'i' is out of range"},
      {"float beyond floats", "\nfloat4 v = {1, 2, 3e38, 4e38};\ntechnique T { pass P { } }\n",
       "(line 2): an initial value of 'v' is out of range"},
      {"number beyond doubles", "float f = 1e999;\ntechnique T { pass P { } }\n", "(line 1): number 1e999 out of range"},
      {"hexadecimal beyond 64 bits", "int i = 0x10000000000000000;\ntechnique T { pass P { } }\n",
       "(line 1): number 0x10000000000000000 out of range"},
      {"state value", "technique T {\n pass P {\n  AlphaRef = 4294967296;\n }\n}\n",
       "(line 3): value 4294967296 out of range for 'AlphaRef'"},
      {"negative state value", "technique T {\n pass P {\n  StencilRef = -1e20;\n }\n}\n",
       "(line 3): value -1e20 out of range for 'StencilRef'"},
      {"value or-ed in", "technique T {\n pass P {\n  ColorWriteEnable = Red |\n 1e10;\n }\n}\n",
       "(line 4): value 1e10 out of range for 'ColorWriteEnable'"},
      {"colour number", "technique T {\n pass P {\n  TextureFactor = 1e30;\n }\n}\n",
       "(line 3): value 1e30 out of range for 'TextureFactor'"},
      {"float state", "technique T {\n pass P {\n  FogStart = 1e39;\n }\n}\n",
       "(line 3): value 1e39 out of range for 'FogStart'"},
      {"four-number colour", "technique T {\n pass P {\n  FogColor = {1e39, 0, 0, 1};\n }\n}\n",
       "(line 3): a number out of range for 'FogColor'"},
  };
  // Checked in the same way as the parse errors: no effect, D3DXERR_INVALIDDATA, and a message
  // that contains the line.
  for (const Case& c : cases) {
    std::string messages;
    HRESULT hr = D3D_OK;
    ID3DXEffect* effect = Create(c.text, &messages, &hr);
    EXPECT_EQ(effect, nullptr) << c.name;
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.name;
    EXPECT_NE(messages.find(c.expected), std::string::npos) << c.name << ": " << messages;
    if (effect != nullptr) effect->Release();
  }

  // The ends of the ranges are values.
  ID3DXEffect* effect = Create(
      "int a = 0xFFFFFFFF;\nint b = -2147483648;\nfloat c = -3.4e38;\n"
      "technique T { pass P { AlphaRef = 4294967295; StencilRef = -2147483648; FogEnd = 3.4e38; } }\n");
  ASSERT_NE(effect, nullptr);
  INT a = 0, b = 0;
  float c = 0.0f;
  EXPECT_EQ(effect->GetInt("a", &a), D3D_OK);
  EXPECT_EQ(effect->GetInt("b", &b), D3D_OK);
  EXPECT_EQ(effect->GetFloat("c", &c), D3D_OK);
  // 0xFFFFFFFF is accepted for an int because 32-bit patterns are allowed, and it reads back as
  // -1. The two ends of the range are thus -2147483648 and 4294967295, and the same two numbers
  // are taken by the states in the pass.
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, INT32_MIN);
  EXPECT_EQ(c, -3.4e38f);
  effect->Release();
}

TEST_F(EffectTest, InitializerListsNestOnlyToALimitAndDeeperOnesAreAnError) {
  // 32 levels parse and flatten to the values inside.
  const std::string nested = "float4 v = " + std::string(32, '{') + "1, 2, 3, 4" + std::string(32, '}') +
                             ";\ntechnique T { pass P { } }\n";
  // The braces add depth but no values: 32 of them around "1, 2, 3, 4" still give the four numbers
  // that float4 needs.
  ID3DXEffect* effect = Create(nested.c_str());
  ASSERT_NE(effect, nullptr);
  float v[4] = {};
  EXPECT_EQ(effect->GetVector("v", reinterpret_cast<D3DXVECTOR4*>(v)), D3D_OK);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[3], 4.0f);
  effect->Release();

  // One more level is an error at its line, and so is a file of brace after brace, which
  // recursion without a limit would follow until the stack overflows.
  for (const int depth : {33, 200000}) {
    // The list holds one number where float4 needs four. The message expected below is the one
    // about nesting, so the depth must be reported before the values are counted.
    const std::string text = "float f;\nfloat4 v = " + std::string(static_cast<std::size_t>(depth), '{') + "1" +
                             std::string(static_cast<std::size_t>(depth), '}') + ";\ntechnique T { pass P { } }\n";
    std::string messages;
    HRESULT hr = D3D_OK;
    // The pointer is used again; the effect it held was released above.
    effect = Create(text.c_str(), &messages, &hr);
    EXPECT_EQ(effect, nullptr) << depth;
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << depth;
    EXPECT_NE(messages.find("(line 2): initializer lists nested deeper than 32 levels"), std::string::npos)
        << depth << ": " << messages;
    if (effect != nullptr) effect->Release();
  }
}

TEST_F(EffectTest, GlslErrorsNameTheEffectFileLine) {
  const char* text =
      "float4 vColour;\n"                       // 1
      "technique T {\n"                         // 2
      "  pass P { PixelShader = Broken; }\n"    // 3
      "}\n"                                     // 4
      "pixel_shader Broken {\n"                 // 5
      "  void main() {\n"                       // 6
      "    oColor = vColour * undefinedName;\n" // 7
      "  }\n"                                   // 8
      "}\n";
  std::string messages;
  HRESULT hr = D3D_OK;
  ID3DXEffect* effect = Create(text, &messages, &hr);
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
  EXPECT_NE(messages.find("pixel_shader Broken"), std::string::npos) << messages;
  // "0:7(" is the way Mesa writes a position: source string, line, then the column in brackets.
  // Another driver's messages may be laid out differently.
  EXPECT_NE(messages.find("0:7("), std::string::npos) << "GL's message points at line 7: " << messages;
  if (effect != nullptr) effect->Release();
}

TEST_F(EffectTest, ASamplerWithoutATextureReadsWhatTheProgramSetOnItsUnit) {
  const char* text = R"(
sampler2D sImage = sampler_state { MinFilter = Point; MagFilter = Point; };
technique T { pass P { PixelShader = Copy; ZEnable = False; CullMode = None; } }
pixel_shader Copy { void main() { oColor = texture(sImage, vTexCoord0.xy); } }
)";
  ID3DXEffect* effect = Create(text);
  ASSERT_NE(effect, nullptr);
  // The three colour channels all differ, so swapped channels would show in the result.
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF40C080});
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The program binds the texture before Begin. The sampler state names filters but no texture, so
  // BeginPass must set the filters and leave this binding in place.
  device_->SetTexture(0, texture);
  UINT passes = 0;
  effect->SetTechnique("T");
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  effect->BeginPass(0);
  DrawScreenQuad(0, 0, 4, 4);  // pre-transformed: the layer's vertex stage feeds the effect's pixel shader
  effect->EndPass();
  effect->End();
  device_->EndScene();
  // The picture is a row-major array, so kWidth + 1 is the pixel (1, 1), inside the 4 by 4 quad.
  EXPECT_THAT(ReadBack().at(kWidth + 1), NearColour(0xFF40C080));
  device_->SetTexture(0, nullptr);
  texture->Release();
  effect->Release();
}

TEST_F(EffectTest, EffectsOutliveADeviceResetAndDrawAfterIt) {
  ID3DXEffect* effect = Create(kEffect);
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF0000FF});
  effect->SetTexture("tDiffuse", texture);
  texture->Release();
  // A white factor leaves the texture's colour unchanged when it is multiplied in, so the blue
  // texel can be expected exactly.
  effect->SetInt("dwClearColor", static_cast<INT>(0xFFFFFFFFu));
  const D3DMATRIX projection = PixelProjection();
  effect->SetMatrix("mWorldViewProj", &projection);
  effect->SetTechnique("FixedFunction");

  PlatformSimulateDeviceLoss(device_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // The order is that of D3DX: OnLostDevice lets the effect drop what cannot survive, Reset brings
  // the device back, and OnResetDevice lets the effect make it again. Reset succeeds only if
  // nothing that blocks it is still held.
  ASSERT_EQ(effect->OnLostDevice(), D3D_OK);
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  ASSERT_EQ(effect->OnResetDevice(), D3D_OK);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  UINT passes = 0;
  // Texture, matrix, factor and technique were all set before the loss and are not set again, so
  // the drawing shows that the effect has kept them.
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  effect->BeginPass(0);
  const TexturedVertex v[4] = {{-0.5f, -0.5f, 0.5f, 0, 0}, {7.5f, -0.5f, 0.5f, 1, 0}, {-0.5f, 7.5f, 0.5f, 0, 1},
                               {7.5f, 7.5f, 0.5f, 1, 1}};
  device_->SetFVF(kTexturedFvf);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
  effect->EndPass();
  effect->End();
  device_->EndScene();
  // The pixel (4, 4), in the middle of the 8 by 8 quad.
  EXPECT_THAT(ReadBack().at(4 * kWidth + 4), NearColour(0xFF0000FF));
  effect->Release();
}

// An effect's shaders stay set on the device after it is released; the next draw without
// them deletes their program while it is bound. The fixed-function program linked then
// leaves no GL error (the program bound before linking is gone), and a shader effect after
// it, whose program may be given the freed name, draws too.
TEST_F(EffectTest, AnEffectReleasedWhileItsProgramIsBoundLeavesTheNextOnesDrawing) {
  const D3DMATRIX projection = PixelProjection();
  // Creates an effect, draws one 8 by 8 quad at x0 with the given technique and releases the
  // effect while its shaders are still set on the device. Each call thus begins with the previous
  // effect's program left behind, which is the situation under test.
  auto drawWith = [&](const char* technique, D3DCOLOR colour, float x0) {
    ID3DXEffect* effect = Create(kEffect);
    // Checked directly after creation, because the Sprite shaders are linked there and an error
    // would otherwise be blamed on the draw.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)) << "linking left a GL error";
    if (effect == nullptr) return;
    IDirect3DTexture9* texture = MakeTexture(1, 1, {colour});
    effect->SetTexture("tDiffuse", texture);
    texture->Release();
    effect->SetMatrix("mWorldViewProj", &projection);
    effect->SetInt("dwClearColor", static_cast<INT>(0xFFFFFFFFu));
    effect->SetTechnique(technique);
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    const TexturedVertex v[4] = {{x0 - 0.5f, -0.5f, 0.5f, 0, 0}, {x0 + 7.5f, -0.5f, 0.5f, 1, 0},
                                 {x0 - 0.5f, 7.5f, 0.5f, 0, 1}, {x0 + 7.5f, 7.5f, 0.5f, 1, 1}};
    device_->SetFVF(kTexturedFvf);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
    effect->EndPass();
    effect->End();
    effect->Release();  // its shaders stay set, its program bound
  };
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // glGetError hands out one recorded error per call, so it is called until nothing is left. Later
  // checks then see just the errors raised from here on.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  // The order matters. The first draw leaves a released shader program bound, the second switches
  // to the fixed-function program and so removes it, and the third links shaders again once its
  // name is free.
  drawWith("Sprite", 0xFFFF0000, 0.0f);
  drawWith("FixedFunction", 0xFF00FF00, 8.0f);
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the fixed-function draw left a GL error";
  drawWith("Sprite", 0xFFFF0000, 16.0f);
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  // The sprite technique tints by (1, .5, .25); the fixed-function one by white.
  EXPECT_THAT(Pixel(p, 4, 4), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 12, 4), NearColour(0xFF00FF00));
  EXPECT_THAT(Pixel(p, 20, 4), NearColour(0xFFFF0000));
}

// Effect objects made from the same text (a file loaded once per creature or per spell) share
// the device's compiled shaders and linked programs: the counts do not grow with them. Each
// keeps its own parameters: drawn one after the other with the one program, each effect's tint
// reaches the picture, also when an effect draws again after another changed the program's
// uniforms. Another text links its own program.
TEST_F(EffectTest, EffectsOfOneTextShareTheProgramAndKeepTheirOwnParameters) {
  // The counts are compared with this starting point, since the device may already hold shaders of
  // its own.
  const ST_SHADER_COUNTS before = PlatformShaderCounts(device_);
  ID3DXEffect* first = Create(kEffect);
  ASSERT_NE(first, nullptr);
  const ST_SHADER_COUNTS one = PlatformShaderCounts(device_);
  EXPECT_EQ(one.linkedPrograms, before.linkedPrograms + 1) << "the Sprite pass links when the effect is made";
  // The two stages are the vertex and the pixel shader of the Sprite pass. The FixedFunction
  // technique has no shaders and adds none.
  EXPECT_EQ(one.compiledStages, before.compiledStages + 2);
  std::vector<ID3DXEffect*> effects = {first};
  for (int i = 0; i < 5; ++i) {
    effects.push_back(Create(kEffect));
    ASSERT_NE(effects.back(), nullptr);
  }
  const ST_SHADER_COUNTS six = PlatformShaderCounts(device_);
  EXPECT_EQ(six.compiledStages, one.compiledStages);
  EXPECT_EQ(six.linkedPrograms, one.linkedPrograms);
  // The first two counts show how many stages and programs there are; compilations and links count
  // the work done. Checking both catches a second compilation whose result was thrown away.
  EXPECT_EQ(six.compilations, one.compilations) << "the same text compiled again";
  EXPECT_EQ(six.links, one.links) << "the same pair linked again";

  IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
  const D3DMATRIX projection = PixelProjection();
  const D3DCOLOR tints[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int i = 0; i < 3; ++i) {
    // Splits the ARGB colour into floats from 0 to 1: 0xFF00FF00 gives (0, 1, 0). Multiplied by
    // the white texel, the tint is itself the colour expected on the screen.
    const float tint[4] = {((tints[i] >> 16) & 0xFF) / 255.0f, ((tints[i] >> 8) & 0xFF) / 255.0f,
                           (tints[i] & 0xFF) / 255.0f, 1.0f};
    effects[i]->SetTexture("tDiffuse", white);
    effects[i]->SetMatrix("mWorldViewProj", &projection);
    effects[i]->SetVector("vTint", reinterpret_cast<const D3DXVECTOR4*>(tint));
    effects[i]->SetTechnique("Sprite");
  }
  // Three effects now hold the texture, so the test's own reference can go.
  white->Release();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetFVF(kTexturedFvf);
  // Effects 0, 1, 2, then 0 again with nothing of its own changed since its first draw.
  const int order[4] = {0, 1, 2, 0};
  // The fourth draw is the critical one. Effect 0 has no changed parameters, but the shared
  // program still holds effect 2's blue tint. If an effect sent only its own changes, this quad
  // would come out blue instead of red.
  for (int k = 0; k < 4; ++k) {
    const float x0 = 8.0f * static_cast<float>(k);
    const TexturedVertex v[4] = {{x0 - 0.5f, -0.5f, 0.5f, 0, 0}, {x0 + 7.5f, -0.5f, 0.5f, 1, 0},
                                 {x0 - 0.5f, 7.5f, 0.5f, 0, 1}, {x0 + 7.5f, 7.5f, 0.5f, 1, 1}};
    UINT passes = 0;
    ID3DXEffect* effect = effects[static_cast<std::size_t>(order[k])];
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
    effect->EndPass();
    effect->End();
  }
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  for (int k = 0; k < 4; ++k)
    EXPECT_THAT(Pixel(p, 8 * k + 4, 4), NearColour(tints[order[k]])) << "draw " << k << ", effect " << order[k];
  EXPECT_EQ(PlatformShaderCounts(device_).linkedPrograms, one.linkedPrograms) << "drawing linked more programs";

  // Another text (one more statement in the pixel shader) is a program of its own.
  std::string other = kEffect;
  const std::string at = "vec4 c = ";
  // The statement goes in front of the first "vec4 c = ", which is inside the pixel shader's main.
  // The vertex shader stays the same, so a new pixel stage alone has to be enough for a new
  // program.
  other.insert(other.find(at), "float unused = 0.0;\n    ");
  ID3DXEffect* different = Create(other.c_str());
  ASSERT_NE(different, nullptr);
  EXPECT_EQ(PlatformShaderCounts(device_).linkedPrograms, one.linkedPrograms + 1);
  different->Release();
  // All six are released, including the three that were never drawn.
  for (ID3DXEffect* effect : effects) effect->Release();
}

TEST_F(EffectTest, EveryEffectOfTheDemoContentCompiles) {
  // The effects the game loads by name are written in this format: each must parse, compile
  // and link here, with a valid first technique.
  const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
  int checked = 0;
  // Subdirectories are searched as well. The iterator throws if the directory is missing, which
  // makes the test fail instead of passing without any files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
    const std::string extension = entry.path().extension().string();
    // The comparison is case-sensitive, so files are picked up with these extensions in lower
    // case.
    if (extension != ".fx" && extension != ".ef") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string messages;
    ID3DXEffect* effect = Create(text.str().c_str(), &messages);
    EXPECT_NE(effect, nullptr) << entry.path() << ":\n" << messages;
    // The failed check above is not fatal, so the loop goes on and one run lists the messages of
    // every effect that does not compile.
    if (effect == nullptr) continue;
    D3DXHANDLE technique = nullptr;
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &technique), D3D_OK) << entry.path();
    effect->Release();
    ++checked;
  }
  // The number of effects goes into the message for information and is not compared with an
  // expected count.
  SUCCEED() << checked << " effects";
}

}  // namespace
