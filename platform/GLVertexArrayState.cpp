#include "platform/GLVertexArrayState.h"

void CGLVertexArrayState::Forget(std::uint32_t enabled) {
  for (SPointer& pointer : m_Pointers) pointer.known = false;
  m_nEnabled = enabled;
  m_nArrayBuffer = UNKNOWN;
}

void CGLVertexArrayState::ForgetBuffer(GLuint buffer) {
  for (SPointer& pointer : m_Pointers)
    if (pointer.known && pointer.buffer == buffer) pointer.known = false;
  if (m_nArrayBuffer == buffer) m_nArrayBuffer = 0;
}

void CGLVertexArrayState::Point(unsigned location, GLuint buffer, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, std::uintptr_t offset) {
  if (location >= kAttribCount) return;
  if ((m_nEnabled & (1u << location)) == 0) {
    gl.EnableVertexAttribArray(location);
    m_nEnabled |= 1u << location;
  }
  SPointer& p = m_Pointers[location];
  if (m_bSkipping && p.known && p.buffer == buffer && p.size == size && p.type == type && p.normalized == normalized &&
      p.stride == stride && p.offset == offset)
    return;
  BindArrayBuffer(buffer);
  gl.VertexAttribPointer(location, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
  p = SPointer{buffer, size, type, normalized, stride, offset, true};
}

void CGLVertexArrayState::DisableOthers(std::uint32_t used) {
  for (unsigned location = 0; location < kAttribCount; ++location) {
    const std::uint32_t bit = 1u << location;
    if ((used & bit) == 0 && (m_nEnabled & bit) != 0) gl.DisableVertexAttribArray(location);
  }
  m_nEnabled &= used;
}

void CGLVertexArrayState::BindArrayBuffer(GLuint buffer) {
  if (m_bSkipping && m_nArrayBuffer == buffer) return;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  m_nArrayBuffer = buffer;
}
