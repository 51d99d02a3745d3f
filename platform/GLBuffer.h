#pragma once
// Vertex and index buffers: a GL buffer object, written through locks. The buffer's bytes live
// in GL (GL keeps them through a device reset, whatever the pool). A buffer the caller may read
// (made without D3DUSAGE_WRITEONLY) also keeps them in memory from the start, so that every
// lock of it sees what it holds without reading GL back; so does a buffer no larger than the
// vertices a batched draw copies (CGLDrawBatch::MOST_STATIC_BYTES), which batched draws read
// on the CPU. A larger write-only buffer keeps no copy unless a batched draw reads its
// vertices on the CPU (GLDrawBatch.h; read from GL that once), and its locks never read GL:
// its old contents are not the caller's to see. A lock of a buffer without a copy takes a
// staging area the size of the lock (the first from the device, which keeps one between
// locks, see GLDevice::TakeStaging; a nested lock outside the areas taken gets one of its
// own), given back at the last Unlock: zeros while nothing was ever written, otherwise bytes
// of no meaning. The locked ranges reach GL at Unlock, written in
// place, the whole locked range of a buffer without a copy (the unlocked rest keeps what GL
// holds), the written range of one with a copy; ranges locked with NOOVERWRITE go to GL
// without waiting for it. Platform-internal.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/GLLoader.h"
#include "platform/GLResource.h"

// The storage and lock logic both buffer kinds share.
class GLBufferStore {
 public:
  HRESULT Create(GLDevice* device, UINT length, DWORD usage);
  void Free(GLDevice* device);
  HRESULT Lock(GLDevice* device, UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock(GLDevice* device);
  GLuint Name() const { return buffer_; }
  UINT Size() const { return size_; }
  // The copy in memory (what GL holds once the buffer is unlocked); a write-only buffer's is
  // made from GL on the first call and kept from then on. Null when it cannot be made.
  const std::uint8_t* Contents(GLDevice* device);

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  using Bytes = std::unique_ptr<std::uint8_t[], FreeBytes>;
  // A staging area of a write-only buffer: the bytes of [begin, begin + size) while locked,
  // and the part the locks into it may have written.
  struct Piece {
    UINT begin = 0, size = 0;
    std::vector<std::uint8_t> bytes;
    UINT dirtyBegin = 0, dirtyEnd = 0;
  };
  // Memory of `size` bytes, zeroed or not. Null when there is none.
  static Bytes Allocate(UINT size, bool zeroed);
  // Reads [begin, end) of the GL buffer into `to`, which stands for byte `begin` (the context
  // current).
  void ReadBack(GLDevice* device, std::uint8_t* to, UINT begin, UINT end);
  // The staging area that holds [offset, offset + size), made when there is none. Null without
  // memory.
  Piece* Stage(GLDevice* device, UINT offset, UINT size);
  // Makes the copy from GL (the context current). False when there is no memory for it.
  bool MakeCopy(GLDevice* device);
  // Sends [begin, end) to GL from `from` (standing for byte `begin`), the buffer bound to
  // GL_COPY_WRITE_BUFFER.
  void Send(const std::uint8_t* from, UINT begin, UINT end);
  // Copies [begin, end) through a map that does not wait for GL. False when GL refused.
  static bool WriteUnsynchronized(const std::uint8_t* from, UINT begin, UINT end);

  UINT size_ = 0;
  Bytes copy_;
  std::vector<Piece> pieces_;  // while locked without a copy
  GLuint buffer_ = 0;
  bool counted_ = false;
  bool writeOnly_ = false;
  bool written_ = false;  // GL holds more than the zeros it was made with
  int locks_ = 0;
  bool discard_ = false;
  bool noOverwrite_ = true;  // every lock since the first promised not to touch data in use
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;  // of the copy, while locked with one
};

class GLVertexBuffer final : public IDirect3DVertexBuffer9, public GLResource {
 public:
  static HRESULT Create(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                        GLVertexBuffer** buffer);
  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return store_.Lock(Device(), offset, size, data, flags);
  }
  HRESULT Unlock() override { return store_.Unlock(Device()); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  GLuint Name() const { return store_.Name(); }
  UINT Size() const { return store_.Size(); }
  // The vertices in memory, for draws that read them on the CPU (GLBufferStore::Contents).
  const std::uint8_t* Contents() { return store_.Contents(Device()); }
  // Made D3DUSAGE_DYNAMIC: rewritten while drawn, rather than written once and drawn again.
  bool Dynamic() const { return (usage_ & D3DUSAGE_DYNAMIC) != 0; }

 private:
  GLVertexBuffer(GLDevice* device, D3DPOOL pool) : GLResource(device, pool, false) {}
  ~GLVertexBuffer() override;
  GLBufferStore store_;
  DWORD usage_ = 0, fvf_ = 0;
};

class GLIndexBuffer final : public IDirect3DIndexBuffer9, public GLResource {
 public:
  static HRESULT Create(GLDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        GLIndexBuffer** buffer);
  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return store_.Lock(Device(), offset, size, data, flags);
  }
  HRESULT Unlock() override { return store_.Unlock(Device()); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  GLuint Name() const { return store_.Name(); }
  UINT Size() const { return store_.Size(); }
  D3DFORMAT Format() const { return format_; }
  UINT IndexBytes() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

 private:
  GLIndexBuffer(GLDevice* device, D3DPOOL pool) : GLResource(device, pool, false) {}
  ~GLIndexBuffer() override;
  GLBufferStore store_;
  DWORD usage_ = 0;
  D3DFORMAT format_ = D3DFMT_INDEX16;
};
