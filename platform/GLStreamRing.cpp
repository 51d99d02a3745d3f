#include "platform/GLStreamRing.h"

#include <cstring>

bool CGLStreamRing::Create() {
  gl.GenBuffers(1, &m_Buffer);
  if (m_Buffer == 0) return false;
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
  Respecify(m_nInitialBytes);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  m_nRestarts = 0;
  return true;
}

void CGLStreamRing::Destroy() {
  gl.DeleteBuffers(1, &m_Buffer);
  m_Buffer = 0;
  m_nCapacity = m_nCursor = 0;
}

void CGLStreamRing::Respecify(std::size_t bytes) {
  gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  m_nCapacity = bytes;
  m_nCursor = 0;
  ++m_nRestarts;
}

std::size_t CGLStreamRing::Write(const void* data, std::size_t bytes, std::size_t alignment) {
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
  // Any alignment: a whole vertex of any stride as well as a power of two.
  if (alignment == 0) alignment = 1;
  std::size_t at = (m_nCursor + alignment - 1) / alignment * alignment;
  if (at > m_nCapacity || bytes > m_nCapacity - at) {
    std::size_t capacity = m_nCapacity;
    while (capacity < bytes) capacity *= 2;
    Respecify(capacity);
    at = 0;
  }
  const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
  void* target = bytes == 0 ? nullptr
                            : gl.MapBufferRange(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at),
                                                static_cast<GLsizeiptr>(bytes), access);
  if (target != nullptr) {
    std::memcpy(target, data, bytes);
    gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
  } else if (bytes != 0) {
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  }
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  m_nCursor = at + bytes;
  return at;
}
