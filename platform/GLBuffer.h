#pragma once
// Vertex and index buffers: a GL buffer object plus a copy in memory that locks map; the
// locked range reaches GL at Unlock, written in place (ranges locked with NOOVERWRITE without
// waiting for GL). Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/GLLoader.h"
#include "platform/GLResource.h"

// The storage and lock logic both buffer kinds share.
class GLBufferStore {
 public:
  HRESULT Create(GLDevice* device, UINT length);
  void Free(GLDevice* device);
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock(GLDevice* device);
  GLuint Name() const { return buffer_; }
  UINT Size() const { return static_cast<UINT>(data_.size()); }
  // The memory copy (what GL holds once the buffer is unlocked).
  const std::uint8_t* Data() const { return data_.data(); }

 private:
  // Copies the locked range through a map that does not wait for GL. False when GL refused.
  bool WriteUnsynchronized();

  std::vector<std::uint8_t> data_;
  GLuint buffer_ = 0;
  int locks_ = 0;
  bool discard_ = false;
  bool noOverwrite_ = true;  // every lock since the first promised not to touch data in use
  bool readOnly_ = true;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
  bool counted_ = false;
};

class GLVertexBuffer final : public IDirect3DVertexBuffer9, public GLResource {
 public:
  static HRESULT Create(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                        GLVertexBuffer** buffer);
  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return store_.Lock(offset, size, data, flags); }
  HRESULT Unlock() override { return store_.Unlock(Device()); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  GLuint Name() const { return store_.Name(); }
  UINT Size() const { return store_.Size(); }
  const std::uint8_t* Data() const { return store_.Data(); }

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
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return store_.Lock(offset, size, data, flags); }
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
