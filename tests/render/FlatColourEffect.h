#pragma once
// An effect that fills what it draws with one colour: the texture factor, flat, with no
// depth test, culling or lighting. Drawing tests give it to the objects they read back.
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string FlatColourEffect(std::uint32_t argb) {
  char text[512];
  std::snprintf(text, sizeof(text), R"(
technique T0 {
  pass P0 {
    ZEnable = False; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    TextureFactor = 0x%08X;
    ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = TFactor;
    ColorOp[1] = Disable;
  }
}
)",
                static_cast<unsigned>(argb));
  return text;
}
