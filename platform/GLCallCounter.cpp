#include "platform/GLCallCounter.h"

#include "platform/GLLoader.h"

namespace {

std::uint64_t g_counts[CGLCallCounter::E_CALL_COUNT] = {};
GLApi g_real;  // the table as it was before counting

void APIENTRY CountSamplerParameteri(GLuint sampler, GLenum name, GLint value) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameteri(sampler, name, value);
}
void APIENTRY CountSamplerParameterf(GLuint sampler, GLenum name, GLfloat value) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameterf(sampler, name, value);
}
void APIENTRY CountSamplerParameterfv(GLuint sampler, GLenum name, const GLfloat* values) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameterfv(sampler, name, values);
}
void APIENTRY CountBindSampler(GLuint unit, GLuint sampler) {
  ++g_counts[CGLCallCounter::E_BIND_SAMPLER];
  g_real.BindSampler(unit, sampler);
}
void APIENTRY CountVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                       const void* pointer) {
  ++g_counts[CGLCallCounter::E_VERTEX_ATTRIB_POINTER];
  g_real.VertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void APIENTRY CountEnableVertexAttribArray(GLuint index) {
  ++g_counts[CGLCallCounter::E_ENABLE_VERTEX_ATTRIB];
  g_real.EnableVertexAttribArray(index);
}
void APIENTRY CountDisableVertexAttribArray(GLuint index) {
  ++g_counts[CGLCallCounter::E_ENABLE_VERTEX_ATTRIB];
  g_real.DisableVertexAttribArray(index);
}
void APIENTRY CountBindBuffer(GLenum target, GLuint buffer) {
  ++g_counts[CGLCallCounter::E_BIND_BUFFER];
  g_real.BindBuffer(target, buffer);
}
void APIENTRY CountBindVertexArray(GLuint array) {
  ++g_counts[CGLCallCounter::E_BIND_VERTEX_ARRAY];
  g_real.BindVertexArray(array);
}
void APIENTRY CountDrawArrays(GLenum mode, GLint first, GLsizei count) {
  ++g_counts[CGLCallCounter::E_DRAW];
  g_real.DrawArrays(mode, first, count);
}
void APIENTRY CountDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                          GLint baseVertex) {
  ++g_counts[CGLCallCounter::E_DRAW];
  g_real.DrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}

}  // namespace

CGLCallCounter::CGLCallCounter() {
  g_real = gl;
  Reset();
  gl.SamplerParameteri = &CountSamplerParameteri;
  gl.SamplerParameterf = &CountSamplerParameterf;
  gl.SamplerParameterfv = &CountSamplerParameterfv;
  gl.BindSampler = &CountBindSampler;
  gl.VertexAttribPointer = &CountVertexAttribPointer;
  gl.EnableVertexAttribArray = &CountEnableVertexAttribArray;
  gl.DisableVertexAttribArray = &CountDisableVertexAttribArray;
  gl.BindBuffer = &CountBindBuffer;
  gl.BindVertexArray = &CountBindVertexArray;
  gl.DrawArrays = &CountDrawArrays;
  gl.DrawElementsBaseVertex = &CountDrawElementsBaseVertex;
}

CGLCallCounter::~CGLCallCounter() {
  // Only the counting functions go back: anything else the table holds now stays.
  if (gl.SamplerParameteri == &CountSamplerParameteri) gl.SamplerParameteri = g_real.SamplerParameteri;
  if (gl.SamplerParameterf == &CountSamplerParameterf) gl.SamplerParameterf = g_real.SamplerParameterf;
  if (gl.SamplerParameterfv == &CountSamplerParameterfv) gl.SamplerParameterfv = g_real.SamplerParameterfv;
  if (gl.BindSampler == &CountBindSampler) gl.BindSampler = g_real.BindSampler;
  if (gl.VertexAttribPointer == &CountVertexAttribPointer) gl.VertexAttribPointer = g_real.VertexAttribPointer;
  if (gl.EnableVertexAttribArray == &CountEnableVertexAttribArray)
    gl.EnableVertexAttribArray = g_real.EnableVertexAttribArray;
  if (gl.DisableVertexAttribArray == &CountDisableVertexAttribArray)
    gl.DisableVertexAttribArray = g_real.DisableVertexAttribArray;
  if (gl.BindBuffer == &CountBindBuffer) gl.BindBuffer = g_real.BindBuffer;
  if (gl.BindVertexArray == &CountBindVertexArray) gl.BindVertexArray = g_real.BindVertexArray;
  if (gl.DrawArrays == &CountDrawArrays) gl.DrawArrays = g_real.DrawArrays;
  if (gl.DrawElementsBaseVertex == &CountDrawElementsBaseVertex)
    gl.DrawElementsBaseVertex = g_real.DrawElementsBaseVertex;
}

std::uint64_t CGLCallCounter::Count(E_CALL call) const { return call < E_CALL_COUNT ? g_counts[call] : 0; }

void CGLCallCounter::Reset() {
  for (std::uint64_t& count : g_counts) count = 0;
}

const char* CGLCallCounter::Name(E_CALL call) {
  static constexpr const char* kNames[E_CALL_COUNT] = {
      "glSamplerParameter*",       "glBindSampler", "glVertexAttribPointer", "gl(En|Dis)ableVertexAttribArray",
      "glBindBuffer",              "glBindVertexArray", "draws"};
  return call < E_CALL_COUNT ? kNames[call] : "";
}
