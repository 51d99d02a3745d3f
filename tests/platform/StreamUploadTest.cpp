// Vertex data on its way to GL: vertices and indices drawn from memory, batches, and dynamic
// buffers relocked while a frame is drawn. However much data a frame streams, every draw
// must show its own vertices, and the device must not give a GL buffer a new store per draw
// nor when a ring of stream data starts over (each new store costs the driver an allocation,
// and a driver that frees them late grows the process): a ring's store comes with its first
// write and is written again only where GL no longer reads it.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/GLDevice.h"
#include "platform/GLLoader.h"
#include "tests/platform/DeviceFixture.h"

namespace {

constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
struct ColourVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// The window in 4 x 3 cells of 24 x 21 pixels; draw i fills cell i % 12.
constexpr int kCells = 12;
constexpr int kCellWidth = 24, kCellHeight = 21;

D3DCOLOR DrawColour(int draw) {
  const auto c = static_cast<std::uint32_t>(draw * 37 + 11);
  return 0xFF000000u | ((c * 53u) & 0xFFu) << 16 | ((c * 97u) & 0xFFu) << 8 | (c & 0xFFu);
}

// Two triangles over the draw's cell, then `padding` degenerate triangles off the window.
std::vector<ColourVertex> CellVertices(int draw, int padding) {
  const float x0 = static_cast<float>(draw % kCells % 4 * kCellWidth) - 0.5f;
  const float y0 = static_cast<float>(draw % kCells / 4 * kCellHeight) - 0.5f;
  const float x1 = x0 + kCellWidth, y1 = y0 + kCellHeight;
  const D3DCOLOR c = DrawColour(draw);
  std::vector<ColourVertex> v = {{x0, y0, 0.5f, 1, c}, {x1, y0, 0.5f, 1, c}, {x0, y1, 0.5f, 1, c},
                                 {x1, y0, 0.5f, 1, c}, {x1, y1, 0.5f, 1, c}, {x0, y1, 0.5f, 1, c}};
  v.resize(v.size() + 3u * static_cast<std::size_t>(padding), ColourVertex{-8, -8, 0.5f, 1, c});
  return v;
}

// Counts the GL buffer stores specified while it lives.
class CBufferStoreCounter {
 public:
  CBufferStoreCounter() : m_Saved(gl.BufferData) {
    s_Real = m_Saved;
    s_Calls = 0;
    gl.BufferData = &Count;
  }
  ~CBufferStoreCounter() { gl.BufferData = m_Saved; }
  CBufferStoreCounter(const CBufferStoreCounter&) = delete;
  CBufferStoreCounter& operator=(const CBufferStoreCounter&) = delete;
  static int Calls() { return s_Calls; }

 private:
  static void APIENTRY Count(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    ++s_Calls;
    s_Real(target, size, data, usage);
  }
  static inline PFNGLBUFFERDATAPROC s_Real = nullptr;
  static inline int s_Calls = 0;
  PFNGLBUFFERDATAPROC m_Saved;
};

class StreamUploadTest : public DeviceTest {
 protected:
  void Begin() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device_->SetFVF(kColourFvf), D3D_OK);
  }

  // Ends the scene and checks the centre of each cell against the colour of the last draw
  // that filled it (cells no draw filled are not checked).
  void ExpectCells(const std::vector<int>& lastDraw) {
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const std::vector<std::uint32_t> pixels = ReadBack();
    for (int cell = 0; cell < kCells; ++cell) {
      if (lastDraw[cell] < 0) continue;
      const int x = cell % 4 * kCellWidth + kCellWidth / 2, y = cell / 4 * kCellHeight + kCellHeight / 2;
      EXPECT_THAT(Pixel(pixels, x, y), NearColour(DrawColour(lastDraw[cell]))) << "cell " << cell;
    }
  }
};

struct StreamCase {
  const char* name;
  bool batching;
  bool indexed;
  int draws;
  int padding;  // degenerate triangles per draw
};

TEST_F(StreamUploadTest, DrawsFromMemoryShowTheirOwnVerticesWithoutANewStorePerDraw) {
  const StreamCase cases[] = {
      {"batched draws", true, false, 24, 40},
      {"unbatched draws", false, false, 24, 40},
      {"unbatched indexed draws", false, true, 24, 40},
      // 2.2 MiB: the device's stream data starts over (twice).
      {"unbatched draws past the ring's end", false, false, 240, 150},
      {"unbatched indexed draws past the ring's end", false, true, 240, 150},
      // 10.9 MiB in batches of up to 4 MiB: the batches' stream data starts over.
      {"batches past the ring's end", true, false, 720, 250},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformSetDrawBatching(device_, c.batching);
    Begin();
    std::vector<int> lastDraw(kCells, -1);
    std::size_t streamed = 0;
    CBufferStoreCounter stores;
    for (int draw = 0; draw < c.draws; ++draw) {
      const std::vector<ColourVertex> v = CellVertices(draw, c.padding);
      const UINT triangles = static_cast<UINT>(v.size() / 3);
      streamed += v.size() * sizeof v[0];
      if (c.indexed) {
        std::vector<std::uint16_t> indices(v.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i);
        streamed += indices.size() * 2;
        ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(v.size()), triangles,
                                                  indices.data(), D3DFMT_INDEX16, v.data(), sizeof v[0]),
                  D3D_OK);
      } else {
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v.data(), sizeof v[0]), D3D_OK);
      }
      lastDraw[draw % kCells] = draw;
    }
    ExpectCells(lastDraw);
    // Each ring's first store comes with its first write (a vertex and an index ring); starting
    // over keeps the store.
    EXPECT_LE(CBufferStoreCounter::Calls(), 2) << streamed << " bytes streamed";
  }
  PlatformSetDrawBatching(device_, true);
}

TEST_F(StreamUploadTest, RingGetsItsStoreAtItsFirstWriteAndStartsOverWhenFull) {
  CBufferStoreCounter stores;
  CGLStreamRing ring(4096);
  ASSERT_TRUE(ring.Create());
  EXPECT_EQ(CBufferStoreCounter::Calls(), 0) << "a ring nothing was written to has no store";
  EXPECT_EQ(ring.Capacity(), 0u);
  std::vector<std::uint8_t> block(3000);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  struct Step {
    std::size_t bytes;
    std::size_t offset, capacity;
    std::uint64_t restarts;
    int stores;
  };
  const Step steps[] = {
      {1000, 0, 4096, 0, 1},     // the first store, of the initial size
      {1000, 1000, 4096, 0, 1},  // after the first block
      {3000, 0, 4096, 1, 1},     // no room left: it starts over in the same store
      {9000, 0, 16384, 2, 2},    // larger than the ring: it grows
  };
  block.resize(9000, 0x5A);
  for (const Step& s : steps) {
    const std::size_t at = ring.Write(block.data(), s.bytes, 4);
    EXPECT_EQ(at, s.offset) << s.bytes;
    EXPECT_EQ(ring.Capacity(), s.capacity) << s.bytes;
    EXPECT_EQ(ring.Restarts(), s.restarts) << s.bytes;
    EXPECT_EQ(CBufferStoreCounter::Calls(), s.stores) << s.bytes;
    gl.BindBuffer(GL_COPY_READ_BUFFER, ring.Name());
    const void* back = gl.MapBufferRange(GL_COPY_READ_BUFFER, static_cast<GLintptr>(at),
                                         static_cast<GLsizeiptr>(s.bytes), GL_MAP_READ_BIT);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, block.data(), s.bytes), 0) << s.bytes;
    gl.UnmapBuffer(GL_COPY_READ_BUFFER);
    gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
  }
  ring.Destroy();
}

// Watches what a ring does in GL while it lives: the ranges it writes, the fences it puts and
// the fences it waits for, in the order they come.
class CRingWatch {
 public:
  struct SEvent {
    enum E_KIND { E_WRITE, E_FENCE, E_WAIT } kind;
    std::size_t begin = 0, end = 0;  // E_WRITE: the range
    GLsync fence = nullptr;          // E_FENCE, E_WAIT
    bool passed = false;             // E_WAIT: the fence had passed when the call returned
  };

  CRingWatch()
      : m_Map(gl.MapBufferRange), m_SubData(gl.BufferSubData), m_Fence(gl.FenceSync), m_Wait(gl.ClientWaitSync) {
    s_Map = m_Map;
    s_SubData = m_SubData;
    s_Fence = m_Fence;
    s_Wait = m_Wait;
    s_Events.clear();
    gl.MapBufferRange = &Map;
    gl.BufferSubData = &SubData;
    gl.FenceSync = &Fence;
    gl.ClientWaitSync = &Wait;
  }
  ~CRingWatch() {
    gl.MapBufferRange = m_Map;
    gl.BufferSubData = m_SubData;
    gl.FenceSync = m_Fence;
    gl.ClientWaitSync = m_Wait;
  }
  CRingWatch(const CRingWatch&) = delete;
  CRingWatch& operator=(const CRingWatch&) = delete;
  static const std::vector<SEvent>& Events() { return s_Events; }

  // The first write into a range an earlier write filled without a fence put after that
  // earlier write and passed before this one, as text; empty when there is none.
  static std::string FirstUnguardedRewrite() {
    const std::vector<SEvent>& e = s_Events;
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (e[i].kind != SEvent::E_WRITE) continue;
      for (std::size_t j = 0; j < i; ++j) {
        if (e[j].kind != SEvent::E_WRITE || e[j].end <= e[i].begin || e[i].end <= e[j].begin) continue;
        bool guarded = false;
        for (std::size_t f = j + 1; f < i && !guarded; ++f) {
          if (e[f].kind != SEvent::E_FENCE) continue;
          for (std::size_t w = f + 1; w < i && !guarded; ++w)
            guarded = e[w].kind == SEvent::E_WAIT && e[w].fence == e[f].fence && e[w].passed;
        }
        if (!guarded)
          return "write " + std::to_string(i) + " [" + std::to_string(e[i].begin) + ", " + std::to_string(e[i].end) +
                 ") over write " + std::to_string(j) + " [" + std::to_string(e[j].begin) + ", " +
                 std::to_string(e[j].end) + ")";
      }
    }
    return {};
  }

 private:
  static void* APIENTRY Map(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    if (target == GL_COPY_WRITE_BUFFER && (access & GL_MAP_WRITE_BIT) != 0)
      s_Events.push_back({SEvent::E_WRITE, static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + length)});
    return s_Map(target, offset, length, access);
  }
  static void APIENTRY SubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    if (target == GL_COPY_WRITE_BUFFER)
      s_Events.push_back({SEvent::E_WRITE, static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + size)});
    s_SubData(target, offset, size, data);
  }
  static GLsync APIENTRY Fence(GLenum condition, GLbitfield flags) {
    const GLsync fence = s_Fence(condition, flags);
    s_Events.push_back({SEvent::E_FENCE, 0, 0, fence});
    return fence;
  }
  static GLenum APIENTRY Wait(GLsync fence, GLbitfield flags, GLuint64 timeout) {
    const GLenum result = s_Wait(fence, flags, timeout);
    const bool passed = result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED;
    s_Events.push_back({SEvent::E_WAIT, 0, 0, fence, passed});
    return result;
  }
  static inline PFNGLMAPBUFFERRANGEPROC s_Map = nullptr;
  static inline PFNGLBUFFERSUBDATAPROC s_SubData = nullptr;
  static inline PFNGLFENCESYNCPROC s_Fence = nullptr;
  static inline PFNGLCLIENTWAITSYNCPROC s_Wait = nullptr;
  static inline std::vector<SEvent> s_Events;
  PFNGLMAPBUFFERRANGEPROC m_Map;
  PFNGLBUFFERSUBDATAPROC m_SubData;
  PFNGLFENCESYNCPROC m_Fence;
  PFNGLCLIENTWAITSYNCPROC m_Wait;
};

// Blocks of several sizes (within a segment, across two and three, a whole segment) written
// round the ring a few times: the ring keeps its one store, each block reads back as written,
// and no block lands where an earlier one lies before a fence put after that one has passed.
TEST_F(StreamUploadTest, RingStartsOverInItsStoreAndRewritesOnlyWhereAFencePassed) {
  constexpr std::size_t kRing = 4096;
  const std::size_t sizes[] = {300, 1500, 700, 2500, 100, 1024, 3000, 60, 900};
  CBufferStoreCounter stores;
  CGLStreamRing ring(kRing);
  ASSERT_TRUE(ring.Create());
  std::vector<std::uint8_t> block(kRing);
  std::size_t written = 0;
  {
    CRingWatch watch;
    for (int i = 0; i < 40; ++i) {
      const std::size_t bytes = sizes[static_cast<std::size_t>(i) % std::size(sizes)];
      for (std::size_t k = 0; k < bytes; ++k) block[k] = static_cast<std::uint8_t>(i * 31 + k * 7);
      const std::size_t at = ring.Write(block.data(), bytes, 4);
      written += bytes;
      ASSERT_LE(at + bytes, kRing);
      gl.BindBuffer(GL_COPY_READ_BUFFER, ring.Name());
      const void* back = gl.MapBufferRange(GL_COPY_READ_BUFFER, static_cast<GLintptr>(at),
                                           static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(std::memcmp(back, block.data(), bytes), 0) << "block " << i;
      gl.UnmapBuffer(GL_COPY_READ_BUFFER);
      gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    EXPECT_EQ(CRingWatch::FirstUnguardedRewrite(), "");
  }
  EXPECT_GE(written, 10 * kRing) << "the blocks go round the ring too few times";
  EXPECT_GE(ring.Restarts(), 9u);
  EXPECT_EQ(ring.Stores(), 1u);
  EXPECT_EQ(CBufferStoreCounter::Calls(), 1) << "starting over gave the ring a new store";
  ring.Destroy();
}

// A dynamic buffer of two cells' quads, relocked between draws the way streamed geometry
// is: DISCARD for a fresh start, NOOVERWRITE to add after what was drawn. Each draw shows
// the data locked last.
TEST_F(StreamUploadTest, RelockedDynamicBufferDrawsTheNewestData) {
  constexpr UINT kQuad = 6 * sizeof(ColourVertex);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(2 * kQuad, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColourFvf, D3DPOOL_DEFAULT,
                                        &buffer, nullptr),
            D3D_OK);
  struct Step {
    int draw;  // what is written (DrawColour, cell)
    UINT slot;  // which quad of the buffer
    DWORD flags;
  };
  const Step steps[] = {{0, 0, D3DLOCK_DISCARD},     {1, 1, D3DLOCK_NOOVERWRITE}, {2, 0, D3DLOCK_DISCARD},
                        {3, 1, D3DLOCK_NOOVERWRITE}, {16, 0, D3DLOCK_DISCARD},    {5, 1, D3DLOCK_NOOVERWRITE}};
  for (bool batching : {true, false}) {
    SCOPED_TRACE(batching ? "batched" : "unbatched");
    PlatformSetDrawBatching(device_, batching);
    Begin();
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(ColourVertex)), D3D_OK);
    std::vector<int> lastDraw(kCells, -1);
    for (const Step& s : steps) {
      const std::vector<ColourVertex> v = CellVertices(s.draw, 0);
      void* data = nullptr;
      ASSERT_EQ(buffer->Lock(s.slot * kQuad, kQuad, &data, s.flags), D3D_OK);
      std::memcpy(data, v.data(), kQuad);
      ASSERT_EQ(buffer->Unlock(), D3D_OK);
      ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, s.slot * 6, 2), D3D_OK);
      lastDraw[s.draw % kCells] = s.draw;
    }
    ExpectCells(lastDraw);
  }
  device_->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
  PlatformSetDrawBatching(device_, true);
}

}  // namespace
