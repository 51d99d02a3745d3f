#include "platform/GLShaders.h"

#include <cstdio>

#include "platform/DebugOutput.h"

namespace {

std::uint64_t g_stamp = 0;

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) gl.GetShaderInfoLog(shader, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) gl.GetProgramInfoLog(program, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

}  // namespace

std::uint64_t NextStamp() { return ++g_stamp; }

namespace {

// The key of a compiled shader: its type, then its samplers' units (set on the program when
// it is linked, so part of what the compiled shader means), then its text.
std::string CompiledKey(GLenum type, const std::string& source, const GLSamplerUnits& samplerUnits) {
  std::string key = std::to_string(type) + "\n";
  for (const auto& [name, unit] : samplerUnits) key += name + "=" + std::to_string(unit) + ";";
  key += "\n";
  key += source;
  return key;
}

}  // namespace

GLProgramCache::~GLProgramCache() { Clear(); }

void GLProgramCache::Clear() {
  for (auto& [key, program] : programs_) DeleteProgram(program->id);
  programs_.clear();
  for (auto& [key, compiled] : compiled_) gl.DeleteShader(compiled.shader);
  compiled_.clear();
  fixed_.clear();
}

void GLProgramCache::DeleteProgram(GLuint id) {
  if (deleteListener_) deleteListener_(id);
  gl.DeleteProgram(id);
}

std::shared_ptr<GLShaderStage> GLProgramCache::Compile(GLenum type, const std::string& source,
                                                       const GLSamplerUnits& samplerUnits, std::string* log) {
  std::string key = CompiledKey(type, source, samplerUnits);
  auto it = compiled_.find(key);
  if (it == compiled_.end()) {
    const GLuint shader = gl.CreateShader(type);
    if (shader == 0) {
      if (log != nullptr) *log = "glCreateShader failed";
      return nullptr;
    }
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    ++compilations_;
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      if (log != nullptr) *log = ShaderLog(shader);
      gl.DeleteShader(shader);
      return nullptr;
    }
    it = compiled_.emplace(std::move(key), Compiled{shader, NextStamp()}).first;
  }
  auto stage = std::make_shared<GLShaderStage>();
  stage->shader = it->second.shader;
  stage->type = type;
  stage->id = it->second.id;
  stage->samplerUnits = samplerUnits;
  return stage;
}

const GLShaderStage* GLProgramCache::Fixed(const std::string& key, GLenum type,
                                           const std::function<std::string()>& generate) {
  auto it = fixed_.find(key);
  if (it != fixed_.end()) return it->second.get();
  std::string log;
  const std::string source = generate();
  std::shared_ptr<GLShaderStage> stage = Compile(type, source, {}, &log);
  if (stage == nullptr) {
    // A generated shader that does not compile is a fault of the layer: report it loudly.
    std::string text = "device layer: generated shader does not compile:\n" + log + "\n" + source + "\n";
    OutputDebugString(text.c_str());
    std::fputs(text.c_str(), stderr);
    return nullptr;
  }
  const GLShaderStage* raw = stage.get();
  fixed_.emplace(key, std::move(stage));
  return raw;
}

GLProgram* GLProgramCache::Get(const GLShaderStage& vertex, const GLShaderStage& pixel, std::string* log) {
  const auto key = std::make_pair(vertex.id, pixel.id);
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();

  const GLuint id = gl.CreateProgram();
  gl.AttachShader(id, vertex.shader);
  gl.AttachShader(id, pixel.shader);
  for (unsigned a = 0; a < kAttribCount; ++a) gl.BindAttribLocation(id, a, AttributeName(a));
  // A batched vertex stage reads its matrix where the upper texture sets would be (it does
  // not declare those sets, so no two inputs share a location).
  for (unsigned c = 0; c < 4; ++c) gl.BindAttribLocation(id, kAttribBatchMatrix + c, BatchMatrixAttributeName(c));
  gl.BindFragDataLocation(id, 0, "oColor");
  gl.LinkProgram(id);
  ++links_;
  gl.DetachShader(id, vertex.shader);
  gl.DetachShader(id, pixel.shader);
  GLint ok = GL_FALSE;
  gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log != nullptr) *log = ProgramLog(id);
    gl.DeleteProgram(id);
    return nullptr;
  }

  auto program = std::make_unique<GLProgram>();
  program->id = id;
  for (unsigned u = 0; u < kUBuiltinCount; ++u) program->builtin[u] = gl.GetUniformLocation(id, BuiltinUniformName(u));

  GLint previous = 0;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &previous);
  gl.UseProgram(id);
  // Fixed-function samplers read the unit of their stage; effect samplers the unit the
  // effect gave them.
  for (int stage = 0; stage < static_cast<int>(D3D_MAX_TEXTURE_STAGES); ++stage) {
    char name[32];
    std::snprintf(name, sizeof name, "d3d_Sampler%d", stage);
    const GLint location = gl.GetUniformLocation(id, name);
    if (location >= 0) gl.Uniform1i(location, stage);
  }
  for (const GLShaderStage* s : {&vertex, &pixel}) {
    for (const auto& [name, unit] : s->samplerUnits) {
      const GLint location = gl.GetUniformLocation(id, name.c_str());
      if (location >= 0) gl.Uniform1i(location, unit);
    }
  }
  // The program bound before is put back (none when it is no longer a program).
  gl.UseProgram(gl.IsProgram(static_cast<GLuint>(previous)) == GL_TRUE ? static_cast<GLuint>(previous) : 0u);

  if (const std::shared_ptr<GLEffectUniforms>& uniforms = ProgramUniforms(vertex, pixel)) {
    for (const GLEffectUniforms::Param& p : uniforms->params)
      program->paramLocation.push_back(gl.GetUniformLocation(id, p.name.c_str()));
    program->paramStamp.assign(uniforms->params.size(), 0);
  }
  GLProgram* raw = program.get();
  programs_.emplace(key, std::move(program));
  return raw;
}
