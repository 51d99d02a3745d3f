#include "platform/GLStateCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr GLenum kCapabilities[CGLStateCache::E_CAPABILITY_COUNT] = {
    GL_DEPTH_TEST,   GL_BLEND,          GL_CULL_FACE,          GL_STENCIL_TEST,
    GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_CLIP_DISTANCE0,
    GL_CLIP_DISTANCE1,
};


}  // namespace

template <std::size_t N>
bool CGLStateCache::Changed(std::uint32_t (&slot)[N], const std::uint32_t (&values)[N]) {
  if (std::equal(values, values + N, slot)) return false;
  std::copy(values, values + N, slot);
  ++m_nCalls;
  return true;
}

void CGLStateCache::Forget() {
  std::fill(std::begin(m_Capabilities), std::end(m_Capabilities), UNKNOWN);
  for (std::uint32_t* slot : {m_DepthFunc, m_DepthMask, m_FrontFace, m_CullFace, m_ColorMask, m_PolygonMode,
                              m_Program})
    slot[0] = UNKNOWN;
  auto unknown = [](auto& values) { std::fill(std::begin(values), std::end(values), UNKNOWN); };
  unknown(m_BlendFunc);
  unknown(m_BlendEquation);
  unknown(m_StencilFunc);
  unknown(m_StencilOp);
  unknown(m_StencilMask);
  unknown(m_PolygonOffset);
  unknown(m_Scissor);
  unknown(m_Viewport);
  unknown(m_DepthRange);
  unknown(m_ClearColor);
  std::fill(std::begin(m_Samplers), std::end(m_Samplers), UNKNOWN);
  std::fill(std::begin(m_Textures), std::end(m_Textures), UNKNOWN);
  m_nActiveUnit = NO_UNIT;
}

void CGLStateCache::Enable(E_CAPABILITY capability, bool enabled) {
  std::uint32_t& slot = m_Capabilities[capability];
  if (slot == static_cast<std::uint32_t>(enabled)) return;
  slot = enabled;
  ++m_nCalls;
  if (enabled)
    gl.Enable(kCapabilities[capability]);
  else
    gl.Disable(kCapabilities[capability]);
}

void CGLStateCache::DepthFunc(GLenum function) {
  if (Changed(m_DepthFunc, {function})) gl.DepthFunc(function);
}

void CGLStateCache::DepthMask(bool write) {
  if (Changed(m_DepthMask, {write})) gl.DepthMask(write ? GL_TRUE : GL_FALSE);
}

void CGLStateCache::BlendFunc(GLenum srcColour, GLenum dstColour, GLenum srcAlpha, GLenum dstAlpha) {
  if (Changed(m_BlendFunc, {srcColour, dstColour, srcAlpha, dstAlpha}))
    gl.BlendFuncSeparate(srcColour, dstColour, srcAlpha, dstAlpha);
}

void CGLStateCache::BlendEquation(GLenum colour, GLenum alpha) {
  if (Changed(m_BlendEquation, {colour, alpha})) gl.BlendEquationSeparate(colour, alpha);
}

void CGLStateCache::FrontFace(GLenum mode) {
  if (Changed(m_FrontFace, {mode})) gl.FrontFace(mode);
}

void CGLStateCache::CullFace(GLenum face) {
  if (Changed(m_CullFace, {face})) gl.CullFace(face);
}

void CGLStateCache::StencilFunc(GLenum function, GLint reference, GLuint mask) {
  if (Changed(m_StencilFunc, {function, static_cast<std::uint32_t>(reference), mask}))
    gl.StencilFunc(function, reference, mask);
}

void CGLStateCache::StencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
  if (Changed(m_StencilOp, {fail, depthFail, pass})) gl.StencilOp(fail, depthFail, pass);
}

void CGLStateCache::StencilMask(GLuint mask) {
  // The leading 1 tells the all-ones mask from the unknown marker.
  if (Changed(m_StencilMask, {1u, mask})) gl.StencilMask(mask);
}

void CGLStateCache::ColorMask(bool red, bool green, bool blue, bool alpha) {
  const std::uint32_t bits = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
  if (Changed(m_ColorMask, {bits})) gl.ColorMask(red, green, blue, alpha);
}

void CGLStateCache::PolygonMode(GLenum mode) {
  if (Changed(m_PolygonMode, {mode})) gl.PolygonMode(GL_FRONT_AND_BACK, mode);
}

void CGLStateCache::PolygonOffset(float factor, float units) {
  if (Changed(m_PolygonOffset, {Bits(factor), Bits(units)})) gl.PolygonOffset(factor, units);
}

void CGLStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (Changed(m_Scissor, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                          static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}))
    gl.Scissor(x, y, width, height);
}

void CGLStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (Changed(m_Viewport, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                           static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}))
    gl.Viewport(x, y, width, height);
}

void CGLStateCache::DepthRange(float nearZ, float farZ) {
  if (Changed(m_DepthRange, {Bits(nearZ), Bits(farZ)})) gl.DepthRange(nearZ, farZ);
}

void CGLStateCache::ClearColor(const float colour[4]) {
  if (Changed(m_ClearColor, {Bits(colour[0]), Bits(colour[1]), Bits(colour[2]), Bits(colour[3])}))
    gl.ClearColor(colour[0], colour[1], colour[2], colour[3]);
}

void CGLStateCache::BindSampler(unsigned unit, GLuint sampler) {
  if (m_Samplers[unit] == sampler) return;
  m_Samplers[unit] = sampler;
  ++m_nCalls;
  gl.BindSampler(unit, sampler);
}

void CGLStateCache::ActiveTexture(unsigned unit) {
  if (m_nActiveUnit == unit) return;
  m_nActiveUnit = unit;
  ++m_nCalls;
  gl.ActiveTexture(GL_TEXTURE0 + unit);
}

void CGLStateCache::BindTexture(unsigned unit, GLuint texture) {
  if (m_Textures[unit] == texture) return;
  ActiveTexture(unit);
  m_Textures[unit] = texture;
  ++m_nCalls;
  gl.BindTexture(GL_TEXTURE_2D, texture);
}

void CGLStateCache::ForgetTexture(GLuint texture) {
  for (std::uint32_t& bound : m_Textures)
    if (bound == texture) bound = 0;
}

void CGLStateCache::UseProgram(GLuint program) {
  if (Changed(m_Program, {program})) gl.UseProgram(program);
}

void CGLStateCache::ForgetProgram(GLuint program) {
  if (m_Program[0] != program) return;
  gl.UseProgram(0);
  m_Program[0] = 0;
}
