#pragma once
// Reads the text of an effect file (docs/effect-format.md) into a description: parameters,
// samplers, shader blocks, techniques and passes. Checks names and values but compiles no
// GLSL. Platform-internal.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/EffectStates.h"

enum class EffectParamType { Bool, Int, Float, String, Texture, Sampler };

// The right side of a state assignment.
struct EffectValue {
  enum class Form { Literal, Float4, Parameter, Name, Null };
  Form form = Form::Literal;
  DWORD number = 0;      // Literal: the state's value (float states: the float's bits)
  float vector[4] = {};  // Float4
  std::string name;      // Parameter, Name (a sampler or shader block)
};

struct EffectState {
  const EffectStateInfo* info = nullptr;
  DWORD index = 0;
  EffectValue value;
  int line = 0;
};

struct EffectParam {
  std::string name;
  std::string semantic;
  EffectParamType type = EffectParamType::Float;
  int rows = 1, columns = 1;  // float4x4: 4 x 4; float3: 1 x 3
  int elements = 0;           // array length; 0 for one value
  std::vector<double> numbers;  // initial values, row by row, element by element
  std::string text;             // initial string
  std::vector<EffectState> samplerStates;
  int annotations = 0;
  int line = 0;
};

struct EffectShaderBlock {
  enum class Kind { Vertex, Pixel, Common };
  Kind kind = Kind::Common;
  std::string name;
  std::string body;
  int firstLine = 0;  // line of the body's first character
};

struct EffectPass {
  std::string name;
  std::vector<EffectState> states;
  int annotations = 0;
  int line = 0;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
  int annotations = 0;
  int line = 0;
};

struct EffectDescription {
  std::vector<EffectParam> params;
  std::vector<EffectShaderBlock> shaders;
  std::vector<EffectTechnique> techniques;
};

// Parses `size` bytes (a trailing zero byte ends the text). False with "(line N): message"
// lines in *errors when the text is not a valid effect.
bool ParseEffect(const char* text, std::size_t size, EffectDescription* out, std::string* errors);
