#include "platform/GLBuffer.h"
#include "platform/DeviceHandOut.h"

#include <algorithm>
#include <cstring>

#include "platform/GLDevice.h"

namespace {
// Largest buffer the layer accepts.
constexpr UINT kMaxBufferBytes = 1u << 28;
}  // namespace

HRESULT GLBufferStore::Create(GLDevice* device, UINT length) {
  if (length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  data_.assign(length, 0);
  gl.GenBuffers(1, &buffer_);
  counted_ = true;
  device->CountBuffer(+1, length);
  device->CountBufferCopy(+1, length);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), data_.data(), GL_DYNAMIC_DRAW);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  return D3D_OK;
}

void GLBufferStore::Free(GLDevice* device) {
  if (counted_) {
    device->CountBuffer(-1, data_.size());
    device->CountBufferCopy(-1, data_.size());
    counted_ = false;
  }
  if (buffer_ == 0) return;
  device->ForgetBuffer(buffer_);
  gl.DeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

HRESULT GLBufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const UINT total = Size();
  if (offset > total || (size != 0 && size > total - offset)) return D3DERR_INVALIDCALL;
  if (size == 0) size = total - offset;
  if (locks_ == 0) {
    dirtyBegin_ = total;
    dirtyEnd_ = 0;
    discard_ = false;
    noOverwrite_ = true;
    readOnly_ = true;
  }
  ++locks_;
  if ((flags & D3DLOCK_READONLY) == 0) {
    readOnly_ = false;
    dirtyBegin_ = std::min(dirtyBegin_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, offset + size);
  }
  if ((flags & D3DLOCK_DISCARD) != 0) discard_ = true;
  if ((flags & D3DLOCK_NOOVERWRITE) == 0) noOverwrite_ = false;
  *data = data_.data() + offset;
  return D3D_OK;
}

HRESULT GLBufferStore::Unlock(GLDevice* device) {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  if (--locks_ != 0 || readOnly_ || dirtyBegin_ >= dirtyEnd_) return D3D_OK;
  // Draws waiting in a batch copied their vertices: they need not go to GL first.
  device->EnsureCurrentKeepingBatch();
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  if (discard_) {
    // The old contents may still be drawn from: give GL a fresh store, then fill it.
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(data_.size()), data_.data(), GL_DYNAMIC_DRAW);
  } else if (!noOverwrite_ || !WriteUnsynchronized()) {
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_, data_.data() + dirtyBegin_);
  }
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return D3D_OK;
}

bool GLBufferStore::WriteUnsynchronized() {
  // The locks promised that GL draws nothing from the written range: it need not wait.
  const GLsizeiptr bytes = dirtyEnd_ - dirtyBegin_;
  void* target = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, dirtyBegin_, bytes,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target == nullptr) return false;
  std::memcpy(target, data_.data() + dirtyBegin_, static_cast<std::size_t>(bytes));
  return gl.UnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
}

HRESULT GLVertexBuffer::Create(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               GLVertexBuffer** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  auto* b = new GLVertexBuffer(device, pool == D3DPOOL_SCRATCH ? D3DPOOL_SYSTEMMEM : pool);
  b->usage_ = usage;
  b->fvf_ = fvf;
  const HRESULT hr = b->store_.Create(device, length);
  if (FAILED(hr)) {
    b->Destroy();
    return hr;
  }
  b->AddRefPublic();
  *buffer = b;
  return D3D_OK;
}

GLVertexBuffer::~GLVertexBuffer() { store_.Free(Device()); }

HRESULT GLVertexBuffer::GetDevice(IDirect3DDevice9** device) {
  return HandOutDevice(Device(), device);
}

HRESULT GLVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), store_.Size(), fvf_};
  return D3D_OK;
}

HRESULT GLIndexBuffer::Create(GLDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              GLIndexBuffer** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  auto* b = new GLIndexBuffer(device, pool == D3DPOOL_SCRATCH ? D3DPOOL_SYSTEMMEM : pool);
  b->usage_ = usage;
  b->format_ = format;
  const HRESULT hr = b->store_.Create(device, length);
  if (FAILED(hr)) {
    b->Destroy();
    return hr;
  }
  b->AddRefPublic();
  *buffer = b;
  return D3D_OK;
}

GLIndexBuffer::~GLIndexBuffer() { store_.Free(Device()); }

HRESULT GLIndexBuffer::GetDevice(IDirect3DDevice9** device) {
  return HandOutDevice(Device(), device);
}

HRESULT GLIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, Pool(), store_.Size()};
  return D3D_OK;
}
