#pragma once
// Compiled shader stages and linked programs. A program is one vertex stage and one pixel
// stage (generated fixed-function ones, or an effect's); programs are linked on first use and
// cached by the pair. Platform-internal.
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

class GLProgramCache;

struct GLShaderStage {
  GLShaderStage() = default;
  GLShaderStage(const GLShaderStage&) = delete;
  GLShaderStage& operator=(const GLShaderStage&) = delete;
  ~GLShaderStage();

  GLuint shader = 0;
  GLenum type = 0;
  std::uint64_t id = 0;
  // Effect stages: the parameters their uniforms come from, and which texture unit each
  // sampler uniform reads.
  std::shared_ptr<GLEffectUniforms> uniforms;
  std::vector<std::pair<std::string, int>> samplerUnits;
  GLProgramCache* cache = nullptr;
};

// Compiles a stage. Null with the GL compiler's log in *log on failure.
std::shared_ptr<GLShaderStage> CompileStage(GLProgramCache* cache, GLenum type, const std::string& source,
                                            std::string* log);

struct GLProgram {
  GLuint id = 0;
  GLint builtin[kUBuiltinCount] = {};
  std::uint64_t groupStamp[kGroupCount] = {};  // what the program's uniforms hold
  std::shared_ptr<GLEffectUniforms> uniforms;
  std::vector<GLint> paramLocation;
  std::vector<std::uint64_t> paramStamp;
};

class GLProgramCache {
 public:
  GLProgramCache() = default;
  GLProgramCache(const GLProgramCache&) = delete;
  GLProgramCache& operator=(const GLProgramCache&) = delete;
  ~GLProgramCache();

  // The linked program of two stages; null (with the linker's log) when they do not link.
  GLProgram* Get(const GLShaderStage& vertex, const GLShaderStage& pixel, std::string* log);
  // A generated stage by its key, compiled on first use.
  const GLShaderStage* Fixed(const std::string& key, GLenum type, const std::function<std::string()>& source);
  // Forgets (and deletes) every program that uses the stage.
  void DropStage(std::uint64_t stageId);
  void Clear();
  // Called with each program's name just before it is deleted, so that the device stops
  // counting on it being bound (null: nobody listens).
  void SetDeleteListener(std::function<void(GLuint)> listener) { deleteListener_ = std::move(listener); }

 private:
  void DeleteProgram(GLuint id);

  std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<GLProgram>> programs_;
  std::map<std::string, std::shared_ptr<GLShaderStage>> fixed_;
  bool clearing_ = false;
  std::function<void(GLuint)> deleteListener_;
};
