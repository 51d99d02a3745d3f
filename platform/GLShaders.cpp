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

GLShaderStage::~GLShaderStage() {
  if (cache != nullptr) cache->DropStage(id);
  if (shader != 0) gl.DeleteShader(shader);
}

std::shared_ptr<GLShaderStage> CompileStage(GLProgramCache* cache, GLenum type, const std::string& source,
                                            std::string* log) {
  const GLuint shader = gl.CreateShader(type);
  if (shader == 0) {
    if (log != nullptr) *log = "glCreateShader failed";
    return nullptr;
  }
  const char* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  gl.ShaderSource(shader, 1, &text, &length);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log != nullptr) *log = ShaderLog(shader);
    gl.DeleteShader(shader);
    return nullptr;
  }
  auto stage = std::make_shared<GLShaderStage>();
  stage->shader = shader;
  stage->type = type;
  stage->id = NextStamp();
  stage->cache = cache;
  return stage;
}

GLProgramCache::~GLProgramCache() { Clear(); }

void GLProgramCache::Clear() {
  clearing_ = true;
  for (auto& [key, program] : programs_) DeleteProgram(program->id);
  programs_.clear();
  for (auto& [key, stage] : fixed_) stage->cache = nullptr;
  fixed_.clear();
  clearing_ = false;
}

void GLProgramCache::DropStage(std::uint64_t stageId) {
  if (clearing_) return;
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.first == stageId || it->first.second == stageId) {
      DeleteProgram(it->second->id);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

void GLProgramCache::DeleteProgram(GLuint id) {
  if (deleteListener_) deleteListener_(id);
  gl.DeleteProgram(id);
}

const GLShaderStage* GLProgramCache::Fixed(const std::string& key, GLenum type,
                                           const std::function<std::string()>& generate) {
  auto it = fixed_.find(key);
  if (it != fixed_.end()) return it->second.get();
  std::string log;
  const std::string source = generate();
  std::shared_ptr<GLShaderStage> stage = CompileStage(this, type, source, &log);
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
  // The program bound before is put back; one deleted meanwhile (its stage dropped while it
  // was bound) went with that switch, and nothing is bound in its place.
  gl.UseProgram(gl.IsProgram(static_cast<GLuint>(previous)) == GL_TRUE ? static_cast<GLuint>(previous) : 0u);

  program->uniforms = vertex.uniforms != nullptr ? vertex.uniforms : pixel.uniforms;
  if (program->uniforms != nullptr) {
    for (const GLEffectUniforms::Param& p : program->uniforms->params)
      program->paramLocation.push_back(gl.GetUniformLocation(id, p.name.c_str()));
    program->paramStamp.assign(program->uniforms->params.size(), 0);
  }
  GLProgram* raw = program.get();
  programs_.emplace(key, std::move(program));
  return raw;
}
