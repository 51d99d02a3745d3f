// Locks of vertex and index buffers, whose bytes live in GL, and in memory too for a buffer the
// caller may read or one a batched draw read: every lock of a readable buffer sees what it
// holds, a lock of part of a buffer sends only that part to GL and leaves the rest as it was,
// no lock of a readable or a write-only buffer reads GL back or waits for it (NOOVERWRITE ones
// included), a write-only buffer's lock stages only its range, a reset keeps managed buffers,
// and a batched draw reads a write-only buffer that had no copy.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/BufferCounts.h"
#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLLoader.h"
#include "tests/platform/DeviceFixture.h"

namespace {

// Larger than the vertices a batched draw copies: a write-only buffer of this size keeps no
// copy in memory unless a batched draw reads it.
constexpr UINT kBytes = CGLDrawBatch::MOST_STATIC_BYTES + 256;

// Bytes the device hands GL for buffers while it lives (stores filled, ranges written or mapped).
class CUploadCounter {
 public:
  CUploadCounter() : m_Data(gl.BufferData), m_SubData(gl.BufferSubData), m_Map(gl.MapBufferRange) {
    s_Data = m_Data;
    s_SubData = m_SubData;
    s_Map = m_Map;
    s_Bytes = 0;
    gl.BufferData = &Data;
    gl.BufferSubData = &SubData;
    gl.MapBufferRange = &Map;
  }
  ~CUploadCounter() {
    gl.BufferData = m_Data;
    gl.BufferSubData = m_SubData;
    gl.MapBufferRange = m_Map;
  }
  CUploadCounter(const CUploadCounter&) = delete;
  CUploadCounter& operator=(const CUploadCounter&) = delete;
  static std::int64_t Bytes() { return s_Bytes; }

 private:
  static void APIENTRY Data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (data != nullptr) s_Bytes += size;
    s_Data(target, size, data, usage);
  }
  static void APIENTRY SubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    s_Bytes += size;
    s_SubData(target, offset, size, data);
  }
  static void* APIENTRY Map(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    if ((access & GL_MAP_WRITE_BIT) != 0) s_Bytes += length;
    return s_Map(target, offset, length, access);
  }
  static inline PFNGLBUFFERDATAPROC s_Data = nullptr;
  static inline PFNGLBUFFERSUBDATAPROC s_SubData = nullptr;
  static inline PFNGLMAPBUFFERRANGEPROC s_Map = nullptr;
  static inline std::int64_t s_Bytes = 0;
  PFNGLBUFFERDATAPROC m_Data;
  PFNGLBUFFERSUBDATAPROC m_SubData;
  PFNGLMAPBUFFERRANGEPROC m_Map;
};

std::vector<std::uint8_t> Pattern(UINT bytes, unsigned seed) {
  std::vector<std::uint8_t> p(bytes);
  for (UINT i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(i * 7u + seed * 31u + 1u);
  return p;
}

// A vertex or an index buffer behind one face.
struct SBuffer {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) const {
    return vertices != nullptr ? vertices->Lock(offset, size, data, flags) : indices->Lock(offset, size, data, flags);
  }
  HRESULT Unlock() const { return vertices != nullptr ? vertices->Unlock() : indices->Unlock(); }
  GLuint Name() const {
    return vertices != nullptr ? static_cast<GLVertexBuffer*>(vertices)->Name()
                               : static_cast<GLIndexBuffer*>(indices)->Name();
  }
  void Release() {
    if (vertices != nullptr) vertices->Release();
    if (indices != nullptr) indices->Release();
    vertices = nullptr;
    indices = nullptr;
  }
};

class BufferLockTest : public DeviceTest {
 protected:
  SBuffer Make(bool index, DWORD usage, D3DPOOL pool) {
    SBuffer b;
    if (index)
      EXPECT_EQ(device_->CreateIndexBuffer(kBytes, usage, D3DFMT_INDEX16, pool, &b.indices, nullptr), D3D_OK);
    else
      EXPECT_EQ(device_->CreateVertexBuffer(kBytes, usage, 0, pool, &b.vertices, nullptr), D3D_OK);
    return b;
  }

  // What GL holds.
  static std::vector<std::uint8_t> InGL(const SBuffer& b) {
    std::vector<std::uint8_t> bytes(kBytes);
    gl.BindBuffer(GL_COPY_READ_BUFFER, b.Name());
    gl.GetBufferSubData(GL_COPY_READ_BUFFER, 0, kBytes, bytes.data());
    gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
  }

  // What a lock of [offset, offset + size) with `flags` shows.
  static std::vector<std::uint8_t> Locked(const SBuffer& b, UINT offset, UINT size, DWORD flags) {
    void* data = nullptr;
    EXPECT_EQ(b.Lock(offset, size, &data, flags), D3D_OK);
    if (data == nullptr) return {};
    const UINT n = size != 0 ? size : kBytes - offset;
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
    EXPECT_EQ(b.Unlock(), D3D_OK);
    return bytes;
  }

  // Writes `bytes` at `at` through a lock of [offset, offset + size); returns the bytes the
  // Unlock sent to GL.
  static std::int64_t Write(const SBuffer& b, UINT offset, UINT size, DWORD flags, UINT at,
                            const std::vector<std::uint8_t>& bytes) {
    void* data = nullptr;
    EXPECT_EQ(b.Lock(offset, size, &data, flags), D3D_OK);
    if (data == nullptr) return -1;
    std::memcpy(static_cast<std::uint8_t*>(data) + (at - offset), bytes.data(), bytes.size());
    CUploadCounter counter;
    EXPECT_EQ(b.Unlock(), D3D_OK);
    return CUploadCounter::Bytes();
  }

  std::uint64_t CopyBytes() const { return PlatformBufferCounts(device_).copyBytes; }

  // Leaves other bytes in the staging area the device keeps for the next lock: a lock that
  // shows its staging instead of the buffer's bytes shows them.
  void LeaveStaleStaging() {
    SBuffer other = Make(false, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    Write(other, 0, 0, 0, 0, Pattern(kBytes, 99));
    other.Release();
  }
};

TEST_F(BufferLockTest, LocksOfAReadableBufferSeeWhatItHoldsAndNeverReadGL) {
  struct Case {
    const char* name;
    bool index;
    DWORD usage;
    D3DPOOL pool;
  };
  const Case cases[] = {
      {"managed vertices", false, 0, D3DPOOL_MANAGED},
      {"default dynamic vertices", false, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
      {"managed indices", true, 0, D3DPOOL_MANAGED},
      {"default dynamic indices", true, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
      {"system-memory vertices", false, 0, D3DPOOL_SYSTEMMEM},
      {"system-memory indices", true, 0, D3DPOOL_SYSTEMMEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t copiesBefore = CopyBytes();
    const ST_BUFFER_COUNTS countsBefore = PlatformBufferCounts(device_);
    SBuffer b = Make(c.index, c.usage, c.pool);
    ASSERT_TRUE(b.vertices != nullptr || b.indices != nullptr);
    std::vector<std::uint8_t> expected(kBytes, 0);
    EXPECT_EQ(Locked(b, 0, 0, D3DLOCK_READONLY), expected) << "a new buffer holds zeros";

    // A part of a new buffer: the rest stays zero.
    const std::vector<std::uint8_t> first = Pattern(48, 1);
    EXPECT_EQ(Write(b, 16, 48, 0, 16, first), 48);
    std::copy(first.begin(), first.end(), expected.begin() + 16);
    EXPECT_EQ(InGL(b), expected);

    const std::vector<std::uint8_t> whole = Pattern(kBytes, 2);
    Write(b, 0, 0, 0, 0, whole);
    expected = whole;
    EXPECT_EQ(InGL(b), expected);
    LeaveStaleStaging();
    EXPECT_EQ(Locked(b, 0, 0, D3DLOCK_READONLY), expected);
    LeaveStaleStaging();
    EXPECT_EQ(Locked(b, 0, 0, 0), expected) << "a lock to write sees the contents too";

    // Half of a locked range written: the other half keeps what it held.
    const std::vector<std::uint8_t> half = Pattern(16, 3);
    EXPECT_EQ(Write(b, 64, 32, 0, 72, half), 32) << "only the locked range goes to GL";
    std::copy(half.begin(), half.end(), expected.begin() + 72);
    EXPECT_EQ(InGL(b), expected);
    LeaveStaleStaging();
    EXPECT_EQ(Locked(b, 60, 40, 0), std::vector<std::uint8_t>(expected.begin() + 60, expected.begin() + 100));

    const std::vector<std::uint8_t> appended = Pattern(16, 4);
    EXPECT_EQ(Write(b, 128, 24, D3DLOCK_NOOVERWRITE, 132, appended), 24);
    std::copy(appended.begin(), appended.end(), expected.begin() + 132);
    EXPECT_EQ(InGL(b), expected);

    // A discarding lock of the start: the start is new, the rest as GL had it.
    const std::vector<std::uint8_t> discarded = Pattern(32, 5);
    Write(b, 0, 32, D3DLOCK_DISCARD, 0, discarded);
    std::copy(discarded.begin(), discarded.end(), expected.begin());
    EXPECT_EQ(InGL(b), expected);

    // Two ranges locked at once, each written in part; a read-only lock sends nothing.
    void* low = nullptr;
    void* high = nullptr;
    ASSERT_EQ(b.Lock(200, 16, &low, 0), D3D_OK);
    ASSERT_EQ(b.Lock(40, 16, &high, 0), D3D_OK);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(std::memcmp(low, expected.data() + 200, 16), 0);
    EXPECT_EQ(std::memcmp(high, expected.data() + 40, 16), 0);
    static_cast<std::uint8_t*>(low)[3] = 0xA5;
    static_cast<std::uint8_t*>(high)[9] = 0x5A;
    expected[203] = 0xA5;
    expected[49] = 0x5A;
    EXPECT_EQ(b.Unlock(), D3D_OK);
    EXPECT_EQ(b.Unlock(), D3D_OK);
    EXPECT_EQ(b.Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(InGL(b), expected);
    {
      void* data = nullptr;
      ASSERT_EQ(b.Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
      CUploadCounter counter;
      EXPECT_EQ(b.Unlock(), D3D_OK);
      EXPECT_EQ(CUploadCounter::Bytes(), 0);
    }
    EXPECT_EQ(Locked(b, 0, 0, D3DLOCK_READONLY), expected);
    // Rewritten in part frame after frame, with NOOVERWRITE and without.
    for (unsigned frame = 0; frame < 3; ++frame) {
      const std::vector<std::uint8_t> part = Pattern(8, 20 + frame);
      Write(b, 100 + 16 * frame, 16, frame == 1 ? D3DLOCK_NOOVERWRITE : 0, 104 + 16 * frame, part);
      std::copy(part.begin(), part.end(), expected.begin() + 104 + 16 * frame);
      LeaveStaleStaging();
      EXPECT_EQ(Locked(b, 0, 0, frame == 2 ? D3DLOCK_NOOVERWRITE : 0), expected);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_EQ(InGL(b), expected);

    EXPECT_EQ(PlatformBufferCounts(device_).readBacks, countsBefore.readBacks) << "a lock read GL back";
    EXPECT_EQ(PlatformBufferCounts(device_).waits, countsBefore.waits) << "a lock waited for GL";
    EXPECT_EQ(CopyBytes() - copiesBefore, kBytes) << "a readable buffer keeps one copy";
    b.Release();
    EXPECT_EQ(CopyBytes(), copiesBefore);
  }
}

TEST_F(BufferLockTest, AWriteOnlyBufferNeverReadsGLAndItsUnlockedRangeKeepsWhatGLHolds) {
  struct Case {
    const char* name;
    bool index;
    DWORD usage;
    D3DPOOL pool;
    DWORD flags;
  };
  const Case cases[] = {
      {"write-only vertices, flags 0", false, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, 0},
      {"write-only managed indices, flags 0", true, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, 0},
      {"write-only dynamic vertices, NOOVERWRITE", false, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
       D3DLOCK_NOOVERWRITE},
      {"write-only dynamic indices, DISCARD", true, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
       D3DLOCK_DISCARD},
  };
  const auto counts = [&] { return PlatformBufferCounts(device_); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ST_BUFFER_COUNTS first = counts();
    SBuffer b = Make(c.index, c.usage, c.pool);
    std::vector<std::uint8_t> expected = Pattern(kBytes, 30);
    Write(b, 0, 0, c.flags, 0, expected);
    EXPECT_EQ(InGL(b), expected);
    for (unsigned frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame);
      LeaveStaleStaging();
      // Each lock writes its whole range; the rest of the buffer keeps what GL holds.
      const UINT at = 32 + 40 * frame;
      const std::vector<std::uint8_t> part = Pattern(24, 31 + frame);
      const ST_BUFFER_COUNTS before = counts();
      EXPECT_EQ(Write(b, at, 24, c.flags, at, part), 24) << "only the locked range goes to GL";
      EXPECT_EQ(counts().stagingBytes - before.stagingBytes, 24u) << "the lock staged more than its range";
      std::copy(part.begin(), part.end(), expected.begin() + at);
      EXPECT_EQ(InGL(b), expected);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_EQ(counts().readBacks, first.readBacks) << "a lock read GL back";
    EXPECT_EQ(counts().waits, first.waits) << "a lock waited for GL";
    EXPECT_EQ(counts().copyBytes, first.copyBytes) << "a write-only buffer only locked keeps a copy";
    b.Release();
  }
}

TEST_F(BufferLockTest, ALockStagesOnlyItsRangeAndNestedLocksEachKeepTheirWrites) {
  constexpr UINT kLarge = 8u << 20;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(kLarge, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  const auto counts = [&] { return PlatformBufferCounts(device_); };
  const auto lock = [&](UINT offset, UINT size, DWORD flags) {
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(offset, size, &data, flags), D3D_OK);
    return static_cast<std::uint8_t*>(data);
  };
  ST_BUFFER_COUNTS before = counts();
  std::uint8_t* data = lock(1u << 20, 64, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 64), std::vector<std::uint8_t>(64, 0)) << "a new buffer holds zeros";
  const std::vector<std::uint8_t> written = Pattern(64, 40);
  std::memcpy(data, written.data(), 64);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(counts().stagingBytes - before.stagingBytes, 64u);

  before = counts();
  LeaveStaleStaging();
  before.stagingBytes = counts().stagingBytes;
  data = lock((1u << 20) - 16, 96, 0);
  ASSERT_NE(data, nullptr);
  const std::vector<std::uint8_t> rewritten = Pattern(96, 41);
  std::memcpy(data, rewritten.data(), 96);
  EXPECT_EQ(counts().stagingBytes - before.stagingBytes, 96u);
  EXPECT_EQ(counts().readBacks, before.readBacks) << "a write-only buffer's lock read GL";
  // Nested locks: one far from the first, one over both; each keeps what was written through it.
  std::uint8_t* far = lock(kLarge - 16, 16, 0);
  ASSERT_NE(far, nullptr);
  far[5] = 0x11;
  data[20] = 0x22;
  std::uint8_t* over = lock((1u << 20), 8, 0);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over[4], 0x22) << "a nested lock sees what an earlier one wrote";
  EXPECT_EQ(counts().stagingBytes - before.stagingBytes, 96u + 16u);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  std::uint8_t byte = 0;
  gl.BindBuffer(GL_COPY_READ_BUFFER, static_cast<GLVertexBuffer*>(vb)->Name());
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, kLarge - 11, 1, &byte);
  EXPECT_EQ(byte, 0x11);
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, (1u << 20) + 4, 1, &byte);
  EXPECT_EQ(byte, 0x22);
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, (1u << 20) + 5, 1, &byte);
  EXPECT_EQ(byte, rewritten[21]);
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, (1u << 20) + 80, 1, &byte);
  EXPECT_EQ(byte, 0) << "a byte outside the locked ranges changed";
  gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
  vb->Release();
}

TEST_F(BufferLockTest, AResetKeepsTheContentsOfManagedBuffers) {
  SBuffer vertices = Make(false, 0, D3DPOOL_MANAGED);
  SBuffer indices = Make(true, 0, D3DPOOL_MANAGED);
  SBuffer writeOnly = Make(false, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  const std::vector<std::uint8_t> a = Pattern(kBytes, 6), b = Pattern(kBytes, 7);
  Write(vertices, 0, 0, 0, 0, a);
  Write(indices, 0, 0, 0, 0, b);
  Write(writeOnly, 0, 0, 0, 0, b);
  PlatformSimulateDeviceLoss(device_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(Locked(vertices, 0, 0, D3DLOCK_READONLY), a);
  EXPECT_EQ(Locked(indices, 0, 0, D3DLOCK_READONLY), b);
  EXPECT_EQ(InGL(vertices), a);
  EXPECT_EQ(InGL(indices), b);
  EXPECT_EQ(InGL(writeOnly), b);
  vertices.Release();
  indices.Release();
  writeOnly.Release();
}

// A write-only buffer small enough for every draw from it to be batched keeps its copy from
// the start; a larger one makes it at its first batched draw, from GL.
TEST_F(BufferLockTest, ABatchedDrawReadsAWriteOnlyBufferAndLaterLocksReachIt) {
  struct Case {
    const char* name;
    UINT bytes;
    bool copiedAtStart;
  };
  const Case cases[] = {
      {"a quad's buffer", 4 * sizeof(ScreenVertex), true},
      {"a buffer larger than a batched draw", CGLDrawBatch::MOST_STATIC_BYTES + 4 * sizeof(ScreenVertex), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(c.bytes, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    const auto fill = [&](D3DCOLOR colour, DWORD flags) {
      ScreenVertex* v = nullptr;
      ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), flags), D3D_OK);
      v[0] = {-0.5f, -0.5f, 0.5f, 1.0f, colour, 0, 0};
      v[1] = {15.5f, -0.5f, 0.5f, 1.0f, colour, 0, 0};
      v[2] = {-0.5f, 15.5f, 0.5f, 1.0f, colour, 0, 0};
      v[3] = {15.5f, 15.5f, 0.5f, 1.0f, colour, 0, 0};
      ASSERT_EQ(vb->Unlock(), D3D_OK);
    };
    auto* device = dynamic_cast<GLDevice*>(device_);
    ASSERT_NE(device, nullptr);
    const auto draw = [&] {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      ASSERT_EQ(device_->BeginScene(), D3D_OK);
      Use2DState();
      device_->SetTexture(0, nullptr);
      device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
      device_->SetFVF(kScreenFvf);
      device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
      const std::uint64_t merged = device->DrawsBatched();
      EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
      EXPECT_EQ(device->DrawsBatched(), merged + 1) << "the draw was not batched";
      device_->EndScene();
    };
    PlatformSetDrawBatching(device_, true);
    const std::uint64_t copiesBefore = CopyBytes() - (c.copiedAtStart ? c.bytes : 0);
    const std::uint64_t readBacksBefore = PlatformBufferCounts(device_).readBacks;
    fill(0xFFFF0000, 0);
    EXPECT_EQ(CopyBytes() - copiesBefore, c.copiedAtStart ? c.bytes : 0) << "a copy made or missing before the draw";
    draw();
    EXPECT_THAT(Pixel(ReadBack(), 8, 8), NearColour(0xFFFF0000));
    EXPECT_EQ(CopyBytes() - copiesBefore, c.bytes) << "the batched draw found no copy";
    EXPECT_EQ(PlatformBufferCounts(device_).readBacks - readBacksBefore, c.copiedAtStart ? 0u : 1u)
        << "GL read back more than the copy needs";
    // Later locks write into what the batches read.
    fill(0xFF00FF00, 0);
    draw();
    EXPECT_THAT(Pixel(ReadBack(), 8, 8), NearColour(0xFF00FF00));
    fill(0xFF0000FF, D3DLOCK_DISCARD);
    draw();
    EXPECT_THAT(Pixel(ReadBack(), 8, 8), NearColour(0xFF0000FF));
    EXPECT_EQ(CopyBytes() - copiesBefore, c.bytes);
    device_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    EXPECT_EQ(CopyBytes(), copiesBefore);
  }
}

}  // namespace
