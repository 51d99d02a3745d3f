#include "platform/GLSamplerPool.h"

#include <cstring>

bool GLSamplerParameters::SameAs(const GLSamplerParameters& other) const {
  // Every field is four bytes: the struct has no padding to compare.
  static_assert(sizeof(GLSamplerParameters) == 12 * 4);
  return std::memcmp(this, &other, sizeof *this) == 0;
}

GLuint CGLSamplerPool::Get(unsigned unit, const GLSamplerParameters& parameters) {
  for (const auto& object : m_Objects)
    if (object.first.SameAs(parameters)) return object.second;
  if (m_Objects.size() < MAX_OBJECTS) {
    GLuint sampler = 0;
    gl.GenSamplers(1, &sampler);
    Set(sampler, parameters);
    m_Objects.emplace_back(parameters, sampler);
    return sampler;
  }
  return SetUnitObject(unit, parameters);
}

GLuint CGLSamplerPool::SetUnitObject(unsigned unit, const GLSamplerParameters& parameters) {
  if (unit >= MAX_UNITS) return 0;
  if (m_UnitObjects[unit] == 0) gl.GenSamplers(1, &m_UnitObjects[unit]);
  Set(m_UnitObjects[unit], parameters);
  return m_UnitObjects[unit];
}

void CGLSamplerPool::Destroy() {
  for (const auto& object : m_Objects) gl.DeleteSamplers(1, &object.second);
  m_Objects.clear();
  for (GLuint& sampler : m_UnitObjects) {
    if (sampler != 0) gl.DeleteSamplers(1, &sampler);
    sampler = 0;
  }
}

void CGLSamplerPool::Set(GLuint sampler, const GLSamplerParameters& p) {
  gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, p.wrapS);
  gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, p.wrapT);
  gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, p.wrapR);
  gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, p.magFilter);
  gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, p.minFilter);
  if (p.maxAnisotropy != 0.0f) gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, p.maxAnisotropy);
  gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, p.border);
  gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, p.lodBias);
  gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, p.minLod);
}
