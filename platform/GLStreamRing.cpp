#include "platform/GLStreamRing.h"

#include <algorithm>
#include <cstring>

bool CGLStreamRing::Create() {
  // The store comes with the first write: a process that draws nothing from memory before
  // its first frame does not have the driver allocate and clear megabytes for it.
  gl.GenBuffers(1, &m_Buffer);
  m_nCapacity = m_nCursor = 0;
  m_nRestarts = 0;
  return m_Buffer != 0;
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
    const bool first = m_nCapacity == 0;
    std::size_t capacity = first ? std::max<std::size_t>(m_nInitialBytes, 1) : m_nCapacity;
    while (capacity < bytes) capacity *= 2;
    Respecify(capacity);
    if (first) m_nRestarts = 0;  // the first store is no restart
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
