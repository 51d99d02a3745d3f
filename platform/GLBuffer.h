#pragma once
// Vertex and index buffers: a GL buffer object, written through locks. The buffer's bytes live
// in GL only, whatever its pool (GL keeps them through a device reset), unless the buffer keeps
// a copy in memory: a buffer whose vertices a batched draw reads on the CPU (GLDrawBatch.h)
// does from that draw on, and so does a buffer whose locks read back what GL holds in two
// frames running (a buffer rewritten in part every frame: reading it back from GL each time
// would cost GL calls every frame). A lock of a buffer without a copy takes a staging
// area the size of the buffer from the device (which keeps one between locks, see
// GLDevice::TakeStaging), given back at the last Unlock: it holds what the buffer holds where
// the lock may read it (read back from GL, or zeros while nothing was ever written; a
// discarding lock reads nothing). The locked ranges reach GL at Unlock, written in place
// (ranges locked with NOOVERWRITE without waiting for GL). Platform-internal.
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
  HRESULT Create(GLDevice* device, UINT length);
  void Free(GLDevice* device);
  HRESULT Lock(GLDevice* device, UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock(GLDevice* device);
  GLuint Name() const { return buffer_; }
  UINT Size() const { return size_; }
  // The copy in memory (what GL holds once the buffer is unlocked), made from GL on the first
  // call and kept from then on. Null when it cannot be made.
  const std::uint8_t* Contents(GLDevice* device);

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  using Bytes = std::unique_ptr<std::uint8_t[], FreeBytes>;
  // Memory of `size` bytes, zeroed or not. Null when there is none.
  static Bytes Allocate(UINT size, bool zeroed);
  // Reads [begin, end) of the GL buffer into `to` (the context current).
  void ReadBack(GLDevice* device, std::uint8_t* to, UINT begin, UINT end);
  // Makes the staged bytes of [begin, end) hold what the buffer holds (the context current).
  void StageRange(GLDevice* device, UINT begin, UINT end);
  // What locks write into: the copy, or the staging area while locked.
  std::uint8_t* Target() { return copy_ != nullptr ? copy_.get() : staging_.data(); }
  // Makes the copy from GL (the context current). False when there is no memory for it.
  bool MakeCopy(GLDevice* device);
  // Copies the locked range through a map that does not wait for GL. False when GL refused.
  bool WriteUnsynchronized();

  UINT size_ = 0;
  Bytes copy_;
  std::vector<std::uint8_t> staging_;  // its first size_ bytes, while locked without a copy
  // The staging area holds the buffer's bytes in [validBegin_, validEnd_) (with what the
  // locks wrote there).
  UINT validBegin_ = 0, validEnd_ = 0;
  GLuint buffer_ = 0;
  bool counted_ = false;
  bool written_ = false;  // GL holds more than the zeros it was made with
  std::uint64_t readBackFrame_ = 0;  // 1 + the frame of the last lock that read GL (0: none)
  int locks_ = 0;
  bool discard_ = false;
  bool noOverwrite_ = true;  // every lock since the first promised not to touch data in use
  bool readOnly_ = true;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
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
