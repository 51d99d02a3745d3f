/*
 * Builds small internal GL programs and uses one to draw a texture over the window framebuffer.
 * Create has to succeed before Draw, which sets its state through the cache and draws four
 * vertices. The shader derives the corners from gl_VertexID, so no vertex buffer is involved.
 */
#include "platform/GLWindowCopy.h"

#include <initializer_list>

#include "platform/GLStateCache.h"

namespace {

// Compile status is not read here: a shader that fails to compile makes the link fail, and
// LinkInternalProgram then returns 0.
GLuint CompileInternal(GLenum type, const char* source) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  return shader;
}

// A quad over the whole window as a strip of four corners; the texture's rows turned over.
constexpr const char* kCopyVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  uv = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kCopyPixel = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = texture(image, uv); }
)";

}  // namespace

GLuint LinkInternalProgram(const char* vertexSource, const char* pixelSource) {
  const GLuint vs = CompileInternal(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = CompileInternal(GL_FRAGMENT_SHADER, pixelSource);
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  // GL only marks an attached shader for deletion, so the program keeps both until it is deleted
  // itself.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    gl.DeleteProgram(program);
    program = 0;
  }
  return program;
}

bool CGLWindowCopy::Create() {
  m_Program = LinkInternalProgram(kCopyVertex, kCopyPixel);
  if (m_Program == 0) return false;
  // Uniform1i writes to the current program, hence the bind around it. Unit 0 must match the unit
  // Draw binds the texture and sampler to.
  gl.UseProgram(m_Program);
  gl.Uniform1i(gl.GetUniformLocation(m_Program, "image"), 0);
  gl.UseProgram(0);
  // Nearest texel: at the same size each pixel's centre falls in the middle of its texel.
  gl.GenSamplers(1, &m_Sampler);
  gl.SamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.SamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.SamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.SamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void CGLWindowCopy::Destroy() {
  // GL ignores the name 0 in both deletes, so calling this twice or after a failed link does no
  // harm.
  gl.DeleteProgram(m_Program);
  gl.DeleteSamplers(1, &m_Sampler);
  m_Program = m_Sampler = 0;
}

void CGLWindowCopy::Draw(CGLStateCache* cache, GLuint texture, GLuint emptyVao, int width, int height) const {
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  cache->Viewport(0, 0, width, height);
  cache->DepthRange(0.0f, 1.0f);
  // Any of these left on by earlier drawing could drop, clip or blend pixels of the copy.
  for (const auto capability : {CGLStateCache::E_DEPTH_TEST, CGLStateCache::E_BLEND, CGLStateCache::E_CULL_FACE,
                                CGLStateCache::E_STENCIL_TEST, CGLStateCache::E_SCISSOR_TEST,
                                CGLStateCache::E_CLIP_DISTANCE0, CGLStateCache::E_CLIP_DISTANCE1})
    cache->Enable(capability, false);
  cache->ColorMask(true, true, true, true);
  cache->PolygonMode(GL_FILL);
  cache->UseProgram(m_Program);
  cache->BindTexture(0, texture);
  cache->BindSampler(0, m_Sampler);
  // A core profile draw needs a vertex array bound even when it reads no attributes.
  gl.BindVertexArray(emptyVao);
  // Vertex 0 lands at the window's bottom left with uv (0, 1), the last stored row, which is the
  // picture's bottom.
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
