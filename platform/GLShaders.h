#pragma once
// Compiled shader stages and linked programs. A program is one vertex stage and one pixel
// stage (generated fixed-function ones, or an effect's). A stage's text is compiled once per
// device and a pair of compiled stages linked once, whichever effect object asks: effects
// loaded from the same file (one per creature's bar, one per spell) share the GL objects and
// keep only their parameter values apart. Platform-internal.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/GLFixedFunction.h"
#include "platform/GLLoader.h"

// Values of an effect's numeric parameters as its shaders see them: written by the effect
// (BeginPass, CommitChanges), read by the device when it draws. Shared by the effect and its
// compiled stages.
struct GLEffectUniforms {
  enum class Kind { Float, Int, Bool };
  struct Param {
    std::string name;  // the GLSL uniform's name (the parameter's name)
    Kind kind = Kind::Float;
    int rows = 1, columns = 1;  // 4x4 for float4x4, 1x4 for float4, 1x1 for scalars
    int elements = 1;           // array length
    std::vector<float> values;         // Float: rows * columns * elements
    std::vector<std::int32_t> ints;    // Int and Bool: columns * elements
    std::uint64_t stamp = 0;    // changes whenever the values do
  };
  std::vector<Param> params;
};

// A fresh number for stamps (never 0).
std::uint64_t NextStamp();

using GLSamplerUnits = std::vector<std::pair<std::string, int>>;

// One user's stage: the compiled shader (owned by the program cache, shared by every stage of
// the same type, text and sampler units) and, for an effect's stage, that effect's own
// parameter values.
struct GLShaderStage {
  GLuint shader = 0;
  GLenum type = 0;
  std::uint64_t id = 0;  // the compiled shader's: equal for stages that share it
  // Effect stages: the parameters their uniforms come from, and which texture unit each
  // sampler uniform reads.
  std::shared_ptr<GLEffectUniforms> uniforms;
  GLSamplerUnits samplerUnits;
};

// The parameters a program of these stages reads: the vertex stage's when it has any, else
// the pixel stage's (a pass's stages come from one effect).
inline const std::shared_ptr<GLEffectUniforms>& ProgramUniforms(const GLShaderStage& vertex,
                                                                const GLShaderStage& pixel) {
  return vertex.uniforms != nullptr ? vertex.uniforms : pixel.uniforms;
}

struct GLProgram {
  GLuint id = 0;
  GLint builtin[kUBuiltinCount] = {};
  std::uint64_t groupStamp[kGroupCount] = {};  // what the program's uniforms hold
  // The effect parameters' locations, in the order of ProgramUniforms' list (the same for
  // every effect whose stages share the text, which declares them), and the stamps of the
  // values last sent: stamps are unique across effects, so another effect's values are sent
  // when it draws with the program.
  std::vector<GLint> paramLocation;
  std::vector<std::uint64_t> paramStamp;
};

class GLProgramCache {
 public:
  GLProgramCache() = default;
  GLProgramCache(const GLProgramCache&) = delete;
  GLProgramCache& operator=(const GLProgramCache&) = delete;
  ~GLProgramCache();

  // A stage of the text, compiled on the first ask for that type, text and sampler units and
  // shared afterwards. Null with the GL compiler's log in *log when it does not compile.
  std::shared_ptr<GLShaderStage> Compile(GLenum type, const std::string& source, const GLSamplerUnits& samplerUnits,
                                         std::string* log);
  // The linked program of two stages, linked on the first ask for the pair of compiled
  // shaders; null (with the linker's log) when they do not link.
  GLProgram* Get(const GLShaderStage& vertex, const GLShaderStage& pixel, std::string* log);
  // A generated stage by its key, compiled on first use.
  const GLShaderStage* Fixed(const std::string& key, GLenum type, const std::function<std::string()>& source);
  void Clear();

  // Counts: the compiled shaders and linked programs the device holds, and how many
  // compilations and links it made since it was created.
  std::size_t CompiledStages() const { return compiled_.size(); }
  std::size_t LinkedPrograms() const { return programs_.size(); }
  std::uint64_t Compilations() const { return compilations_; }
  std::uint64_t Links() const { return links_; }
  // Called with each program's name just before it is deleted, so that the device stops
  // counting on it being bound (null: nobody listens).
  void SetDeleteListener(std::function<void(GLuint)> listener) { deleteListener_ = std::move(listener); }

 private:
  void DeleteProgram(GLuint id);

  struct Compiled {
    GLuint shader = 0;
    std::uint64_t id = 0;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<GLProgram>> programs_;
  // By type, sampler units and text (see CompiledKey).
  std::map<std::string, Compiled> compiled_;
  std::map<std::string, std::shared_ptr<GLShaderStage>> fixed_;
  std::uint64_t compilations_ = 0, links_ = 0;
  std::function<void(GLuint)> deleteListener_;
};
