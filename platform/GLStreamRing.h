#pragma once
// A GL buffer that data drawn once (vertices and indices from memory, batches) is written
// into one block after another, in place: no new store per draw. Blocks are written through
// unsynchronised maps, never over a block GL may still read: when the rest of the buffer is
// too small the ring starts over with a fresh store (GL keeps the old one for the draws that
// use it), and a block larger than the whole ring makes it grow. Platform-internal; the
// context must be current.
#include <cstddef>
#include <cstdint>

#include "platform/GLLoader.h"

class CGLStreamRing {
 public:
  explicit CGLStreamRing(std::size_t initialBytes) : m_nInitialBytes(initialBytes) {}
  CGLStreamRing(const CGLStreamRing&) = delete;
  CGLStreamRing& operator=(const CGLStreamRing&) = delete;

  // Makes the buffer, without a store: the first Write gives it one of the initial size (or
  // larger, for a larger block). False when GL refuses.
  bool Create();
  void Destroy();

  GLuint Name() const { return m_Buffer; }
  std::size_t Capacity() const { return m_nCapacity; }  // 0 before the first Write
  // Times the ring started over or grew (its first store not counted).
  std::uint64_t Restarts() const { return m_nRestarts; }

  // Copies `bytes` of `data` into the ring at an offset that is a multiple of `alignment` (any
  // size: a power of two, or a vertex's stride) and returns the offset. Leaves GL_COPY_WRITE_BUFFER unbound.
  std::size_t Write(const void* data, std::size_t bytes, std::size_t alignment);

 private:
  // Gives the buffer a fresh store of `bytes`.
  void Respecify(std::size_t bytes);

  std::size_t m_nInitialBytes;
  GLuint m_Buffer = 0;
  std::size_t m_nCapacity = 0;
  std::size_t m_nCursor = 0;
  std::uint64_t m_nRestarts = 0;
};
