#pragma once
// Variants of the grass tufts' effect for measuring which part of their pixel work costs what:
// the frame profile draws the world map with one of them in place of the shipped
// GrassTuft.fx when TUFT_VARIANT_VARIABLE names it (the bench writes the changed effect into
// a Resource1.pak of its game folder, which the game reads over Resource0.pak). Each variant
// is the shipped text with a few replacements; a replacement whose text is not found fails
// the run, so a variant never measures the shipped effect by mistake. The changes apply to
// the placed technique and its vertex shader, the ones the game draws with.
//   shipped     the effect as it ships, read through the same path (the control)
//   no-light    the vertices unlit (the three lights' sums left out)
//   no-fog      the fog's factor and its blend into the colour left out
//   no-fade     the tuft's fade left out of the pixel's alpha
//   no-texture  the blade's colour a constant instead of the texture's sample
//   no-shade    the blade's darkening from tip to foot left out
//   mip-point   the texture sampled from its nearest mip level instead of blending two
//   point       the texture sampled at its nearest texel of the nearest level
//   bare        the pixel shader writes one colour with the fade's alpha: no texture,
//               shade, light or fog (blending, the alpha test and the coverage remain)
//   no-blend    the shipped shader with the blend off
//   no-test     the shipped shader with the alpha test off
//   bare-opaque the bare shader with the blend and the alpha test off: the coverage alone
//               (rasterising, the depth test and writing the colour)
//   no-pixels   every vertex behind the far plane: the vertices and the draws alone
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "core/ArchiveWriter.h"

inline constexpr const char* TUFT_VARIANT_VARIABLE = "CORVANEX_PROFILE_TUFTS";

class CTuftEffectVariant {
 public:
  // A text and what replaces it; a pass state is looked for from the placed technique on,
  // a shader's line anywhere.
  struct ST_REPLACEMENT {
    std::string m_sFrom;
    std::string m_sTo;
    bool m_bPassState = false;
  };
  using Replacements = std::vector<ST_REPLACEMENT>;

  // The replacements of the named variant; false for a name that is none.
  static bool Find(const std::string& name, Replacements* out) {
    const std::string lit = "    vDiffuse = vec4(clamp(light, 0.0, 1.0), clamp(fade, 0.0, 1.0));";
    const std::string colour = "    oColor = vec4(texel.rgb * vDiffuse.rgb * shade, texel.a * vDiffuse.a);";
    const std::string sample = "    vec4 texel = texture(TuftSampler, vTexCoord0.xy);";
    const std::string placedFog =
        "    vDiffuse = vec4(clamp(light, 0.0, 1.0), clamp(fade, 0.0, 1.0));\n    vTexCoord0 = iTexCoord0;\n"
        "    vec3 eye = (world * g_mView).xyz;\n    vFog = d3d_FogFactor(length(eye));";
    const std::string noFog =
        "    vDiffuse = vec4(clamp(light, 0.0, 1.0), clamp(fade, 0.0, 1.0));\n    vTexCoord0 = iTexCoord0;\n"
        "    vFog = 1.0;";
    const ST_REPLACEMENT fogOff{"AlphaFunc = Greater;", "AlphaFunc = Greater; FogEnable = False;", true};
    const ST_REPLACEMENT bareColour{colour, "    oColor = vec4(0.306, 0.541, 0.173, vDiffuse.a);"};
    const ST_REPLACEMENT blendOff{"AlphaBlendEnable = True;", "AlphaBlendEnable = False;", true};
    const ST_REPLACEMENT testOff{"AlphaTestEnable = True;", "AlphaTestEnable = False;", true};
    if (name == "shipped") return *out = {}, true;
    if (name == "no-light") return *out = {{lit, "    vDiffuse = vec4(1.0, 1.0, 1.0, clamp(fade, 0.0, 1.0));"}}, true;
    if (name == "no-fog") return *out = {{placedFog, noFog}, fogOff}, true;
    if (name == "no-fade")
      return *out = {{colour, "    oColor = vec4(texel.rgb * vDiffuse.rgb * shade, texel.a);"}}, true;
    if (name == "no-texture") return *out = {{sample, "    vec4 texel = vec4(0.306, 0.541, 0.173, 1.0);"}}, true;
    if (name == "no-shade") return *out = {{"    float shade = mix(1.0, 0.6, clamp(vTexCoord0.y, 0.0, 1.0));",
                                            "    float shade = 1.0;"}},
                                   true;
    const std::string filters = "MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;";
    if (name == "mip-point") return *out = {{filters, "MinFilter = Linear; MagFilter = Linear; MipFilter = Point;"}}, true;
    if (name == "point") return *out = {{filters, "MinFilter = Point; MagFilter = Point; MipFilter = Point;"}}, true;
    if (name == "bare") return *out = {{placedFog, noFog}, fogOff, bareColour}, true;
    if (name == "no-blend") return *out = {blendOff}, true;
    if (name == "no-test") return *out = {testOff}, true;
    if (name == "bare-opaque") return *out = {{placedFog, noFog}, fogOff, bareColour, blendOff, testOff}, true;
    if (name == "no-pixels")
      return *out = {{"    vec4 world = vec4(iPosition.xyz, 1.0);\n    gl_Position = world * g_mViewProj;",
                      "    vec4 world = vec4(iPosition.xyz, 1.0);\n    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);"}},
                    true;
    return false;
  }

  // Writes Resource1.pak into the game folder with the variant the variable names; true and
  // *name empty when it names none. False with the reason for an unknown name, a
  // replacement not found or an archive not written.
  static bool WriteInto(const std::filesystem::path& folder, std::string* name, std::string* why) {
    const char* asked = std::getenv(TUFT_VARIANT_VARIABLE);
    *name = asked != nullptr ? asked : "";
    if (name->empty()) return true;
    Replacements replacements;
    if (!Find(*name, &replacements)) return *why = "no tuft variant named " + *name, false;
    std::string effect = nBench::SourceFile("content/GrassTuft.fx");
    if (effect.empty()) return *why = "content/GrassTuft.fx not found", false;
    const std::size_t placed = effect.find("technique TShader_Placed");
    if (placed == std::string::npos) return *why = "GrassTuft.fx has no placed technique", false;
    for (const ST_REPLACEMENT& r : replacements) {
      const std::size_t at = effect.find(r.m_sFrom, r.m_bPassState ? placed : 0);
      if (at == std::string::npos) return *why = "the tuft variant " + *name + " found no text: " + r.m_sFrom, false;
      effect.replace(at, r.m_sFrom.size(), r.m_sTo);
    }
    NSFileSystem::CArchiveWriter writer;
    std::ofstream out(folder / "Resource1.pak", std::ios::binary);
    if (!writer.AddData("grasstuft.fx", effect) || !writer.Write(out))
      return *why = "Resource1.pak not written: " + writer.GetError(), false;
    return true;
  }
};
