#include "platform/GLStreamRing.h"

#include <algorithm>
#include <cstring>

namespace {
// How long one wait for a fence may take before it is asked again (ns).
constexpr GLuint64 kFenceWaitNs = 1'000'000'000;
}  // namespace

bool CGLStreamRing::Create() {
  // The store comes with the first write: a process that draws nothing from memory before
  // its first frame does not have the driver allocate and clear megabytes for it.
  gl.GenBuffers(1, &m_Buffer);
  m_nCapacity = m_nCursor = m_nSegmentBytes = 0;
  m_bOpen = false;
  m_nRestarts = m_nStores = m_nWaits = 0;
  return m_Buffer != 0;
}

void CGLStreamRing::Destroy() {
  DeleteFences();
  gl.DeleteBuffers(1, &m_Buffer);
  m_Buffer = 0;
  m_nCapacity = m_nCursor = m_nSegmentBytes = 0;
  m_bOpen = false;
}

void CGLStreamRing::AddCounts(ST_STREAM_RING_COUNTS* counts) const {
  counts->stores += m_nStores;
  counts->restarts += m_nRestarts;
  counts->waits += m_nWaits;
}

void CGLStreamRing::DeleteFences() {
  for (std::size_t s = 0; s < SEGMENTS; ++s) {
    GLsync fence = m_Fences[s];
    if (fence == nullptr) continue;
    for (std::size_t t = s; t < SEGMENTS; ++t)
      if (m_Fences[t] == fence) m_Fences[t] = nullptr;
    if (gl.DeleteSync != nullptr) gl.DeleteSync(fence);
  }
}

void CGLStreamRing::Respecify(std::size_t bytes) {
  // GL keeps the old store for the draws that still read it; the new one is read by none.
  DeleteFences();
  m_bOpen = false;
  gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  m_nCapacity = bytes;
  m_nSegmentBytes = (bytes + SEGMENTS - 1) / SEGMENTS;
  m_nCursor = 0;
  ++m_nRestarts;
  ++m_nStores;
}

void CGLStreamRing::FenceOpenSegments() {
  if (!m_bOpen) return;
  m_bOpen = false;
  const GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  for (std::size_t s = m_nOpenFirst; s <= m_nOpenLast; ++s) m_Fences[s] = fence;
}

void CGLStreamRing::WaitForSegment(std::size_t s) {
  const GLsync fence = m_Fences[s];
  if (fence == nullptr) return;
  GLenum result = gl.ClientWaitSync(fence, 0, 0);
  if (result == GL_TIMEOUT_EXPIRED) {
    ++m_nWaits;
    do result = gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNs);
    while (result == GL_TIMEOUT_EXPIRED);
  }
  for (GLsync& f : m_Fences)
    if (f == fence) f = nullptr;
  gl.DeleteSync(fence);
}

std::size_t CGLStreamRing::Write(const void* data, std::size_t bytes, std::size_t alignment) {
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
  // Any alignment: a whole vertex of any stride as well as a power of two.
  if (alignment == 0) alignment = 1;
  std::size_t at = (m_nCursor + alignment - 1) / alignment * alignment;
  if (at > m_nCapacity || bytes > m_nCapacity - at) {
    if (m_nCapacity == 0 || bytes > m_nCapacity) {
      // The first store, or a block the ring cannot hold at all: a store large enough.
      const bool first = m_nCapacity == 0;
      std::size_t capacity = first ? std::max<std::size_t>(m_nInitialBytes, 1) : m_nCapacity;
      while (capacity < bytes) capacity *= 2;
      Respecify(capacity);
      if (first) m_nRestarts = 0;  // the first store is no restart
    } else {
      ++m_nRestarts;  // the ring starts over in the store it has
    }
    at = 0;
  }
  if (bytes != 0) {
    const std::size_t first = at / m_nSegmentBytes, last = (at + bytes - 1) / m_nSegmentBytes;
    // Moving on from the segments written so far (or back to the start): the draws that read
    // them are issued, a fence follows them.
    if (m_bOpen && (at < m_nCursor || first != m_nOpenLast)) FenceOpenSegments();
    for (std::size_t s = first; s <= last; ++s) {
      const bool open = m_bOpen && s >= m_nOpenFirst && s <= m_nOpenLast;
      if (!open) WaitForSegment(s);
    }
    if (!m_bOpen) {
      m_bOpen = true;
      m_nOpenFirst = first;
    }
    m_nOpenLast = last;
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
