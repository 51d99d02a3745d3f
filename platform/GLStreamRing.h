#pragma once
// A GL buffer that data drawn once (vertices and indices from memory, batches) is written
// into one block after another, in place, through unsynchronised maps: no new store per draw
// and none when the ring starts over. The store is split into a few segments; once the
// writes move on from a segment (every draw that reads it already issued), a fence follows
// those draws, and the ring writes into that segment again only after its fence has passed
// (waiting for it if GL is that far behind). So the driver keeps one store however much is
// streamed; only a block larger than the whole ring gives it a new, larger one.
// Platform-internal; the context must be current.
#include <cstddef>
#include <cstdint>

#include "platform/GLLoader.h"
#include "platform/StreamRingCounts.h"

class CGLStreamRing {
 public:
  static constexpr std::size_t SEGMENTS = 4;

  explicit CGLStreamRing(std::size_t initialBytes) : m_nInitialBytes(initialBytes) {}
  ~CGLStreamRing() = default;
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
  // Stores GL gave the buffer (its first one counted).
  std::uint64_t Stores() const { return m_nStores; }
  // Times a write waited for GL to finish drawing from a segment it was about to reuse.
  std::uint64_t Waits() const { return m_nWaits; }
  // Adds Stores, Restarts and Waits to *counts.
  void AddCounts(ST_STREAM_RING_COUNTS* counts) const;

  // Copies `bytes` of `data` into the ring at an offset that is a multiple of `alignment` (any
  // size: a power of two, or a vertex's stride) and returns the offset. Leaves
  // GL_COPY_WRITE_BUFFER unbound. Every draw from earlier blocks must be issued before the
  // next Write: that is what the segments' fences follow.
  std::size_t Write(const void* data, std::size_t bytes, std::size_t alignment);

 private:
  // Gives the buffer a fresh store of `bytes` (the old one's fences no longer matter).
  void Respecify(std::size_t bytes);
  // Puts one fence after the draws issued so far on the segments written since the last one.
  void FenceOpenSegments();
  // Waits until GL no longer reads segment s (its fence passed), then forgets the fence.
  void WaitForSegment(std::size_t s);
  void DeleteFences();

  std::size_t m_nInitialBytes;
  GLuint m_Buffer = 0;
  std::size_t m_nCapacity = 0;
  std::size_t m_nSegmentBytes = 0;
  std::size_t m_nCursor = 0;
  // Segments written since the last fence: [m_nOpenFirst, m_nOpenLast], none when empty.
  bool m_bOpen = false;
  std::size_t m_nOpenFirst = 0, m_nOpenLast = 0;
  // The fence each segment waits for before it is written again (one fence may cover several).
  GLsync m_Fences[SEGMENTS] = {};
  std::uint64_t m_nRestarts = 0;
  std::uint64_t m_nStores = 0;
  std::uint64_t m_nWaits = 0;
};
