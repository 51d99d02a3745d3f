#include "platform/GLBuffer.h"
#include "platform/DeviceHandOut.h"

#include <algorithm>
#include <cstring>

#include "platform/GLDevice.h"

namespace {
// Largest buffer the layer accepts.
constexpr UINT kMaxBufferBytes = 1u << 28;
}  // namespace

GLBufferStore::Bytes GLBufferStore::Allocate(UINT size, bool zeroed) {
  // calloc: large zeroed areas come as pages the system zeroes once touched.
  void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
  return Bytes(static_cast<std::uint8_t*>(p));
}

HRESULT GLBufferStore::Create(GLDevice* device, UINT length) {
  if (length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
  Bytes zeros = Allocate(length, true);
  if (zeros == nullptr) return E_OUTOFMEMORY;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  size_ = length;
  gl.GenBuffers(1, &buffer_);
  counted_ = true;
  device->CountBuffer(+1, length);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), zeros.get(), GL_DYNAMIC_DRAW);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  return D3D_OK;
}

void GLBufferStore::Free(GLDevice* device) {
  if (counted_) {
    device->CountBuffer(-1, size_);
    if (copy_ != nullptr) device->CountBufferCopy(-1, size_);
    counted_ = false;
  }
  copy_.reset();
  if (!staging_.empty()) device->GiveStaging(std::move(staging_));
  staging_ = {};
  if (buffer_ == 0) return;
  device->ForgetBuffer(buffer_);
  gl.DeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

void GLBufferStore::ReadBack(GLDevice* device, std::uint8_t* to, UINT begin, UINT end) {
  if (begin >= end) return;
  device->CountBufferReadBack(end - begin);
  gl.BindBuffer(GL_COPY_READ_BUFFER, buffer_);
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, begin, end - begin, to + begin);
  gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
}

void GLBufferStore::StageRange(GLDevice* device, UINT begin, UINT end) {
  // The staged bytes stay one range: the bytes between it and a new one are read as well
  // (what a lock wrote is never read over).
  if (validBegin_ >= validEnd_) {
    ReadBack(device, staging_.data(), begin, end);
    validBegin_ = begin;
    validEnd_ = end;
    return;
  }
  if (begin < validBegin_) {
    ReadBack(device, staging_.data(), begin, validBegin_);
    validBegin_ = begin;
  }
  if (end > validEnd_) {
    ReadBack(device, staging_.data(), validEnd_, end);
    validEnd_ = end;
  }
}

bool GLBufferStore::MakeCopy(GLDevice* device) {
  Bytes copy = Allocate(size_, !written_);
  if (copy == nullptr) return false;
  if (written_) ReadBack(device, copy.get(), 0, size_);
  copy_ = std::move(copy);
  device->CountBufferCopy(+1, size_);
  return true;
}

const std::uint8_t* GLBufferStore::Contents(GLDevice* device) {
  if (copy_ != nullptr) return copy_.get();
  // A locked buffer's bytes are those of its staging area until Unlock: no copy of it now.
  if (locks_ != 0 || buffer_ == 0) return nullptr;
  device->EnsureCurrentKeepingBatch();
  return MakeCopy(device) ? copy_.get() : nullptr;
}

HRESULT GLBufferStore::Lock(GLDevice* device, UINT offset, UINT size, void** data, DWORD flags) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const UINT total = Size();
  if (offset > total || (size != 0 && size > total - offset)) return D3DERR_INVALIDCALL;
  if (size == 0) size = total - offset;
  if (locks_ == 0) {
    // A buffer never written holds zeros; after a discarding lock nothing of it is to be read.
    const bool known = !written_ || (flags & D3DLOCK_DISCARD) != 0;
    if (copy_ == nullptr && !known) {
      const std::uint64_t frame = device->Presents();
      if (readBackFrame_ != 0 && readBackFrame_ == frame) {
        // The last frame read it back too: from now on it keeps a copy (without memory for
        // one, the lock reads back as before).
        device->EnsureCurrentKeepingBatch();
        MakeCopy(device);
      }
      readBackFrame_ = frame + 1;
    }
    if (copy_ == nullptr) {
      staging_ = device->TakeStaging(total, !written_);
      if (staging_.size() < total) return E_OUTOFMEMORY;
      device->CountBufferStaging(total);
      validBegin_ = known ? 0 : offset;
      validEnd_ = known ? total : offset;
    }
    dirtyBegin_ = total;
    dirtyEnd_ = 0;
    discard_ = false;
    noOverwrite_ = true;
    readOnly_ = true;
  }
  if (copy_ == nullptr && (offset < validBegin_ || offset + size > validEnd_)) {
    device->EnsureCurrentKeepingBatch();
    StageRange(device, offset, offset + size);
  }
  ++locks_;
  if ((flags & D3DLOCK_READONLY) == 0) {
    readOnly_ = false;
    dirtyBegin_ = std::min(dirtyBegin_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, offset + size);
  }
  if ((flags & D3DLOCK_DISCARD) != 0) discard_ = true;
  if ((flags & D3DLOCK_NOOVERWRITE) == 0) noOverwrite_ = false;
  *data = Target() + offset;
  return D3D_OK;
}

HRESULT GLBufferStore::Unlock(GLDevice* device) {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  if (--locks_ != 0) return D3D_OK;
  if (!readOnly_ && dirtyBegin_ < dirtyEnd_) {
    // Draws waiting in a batch copied their vertices: they need not go to GL first.
    device->EnsureCurrentKeepingBatch();
    const std::uint8_t* from = Target();
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    if (discard_ && (copy_ != nullptr || (dirtyBegin_ == 0 && dirtyEnd_ == size_))) {
      // The old contents may still be drawn from: give GL a fresh store, then fill it.
      gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size_), from, GL_DYNAMIC_DRAW);
    } else if (discard_ || !noOverwrite_ || !WriteUnsynchronized()) {
      // (A discarding lock of part of a buffer without a copy: the rest stays as GL has it.)
      gl.BufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_, from + dirtyBegin_);
    }
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
    written_ = true;
  }
  if (!staging_.empty()) device->GiveStaging(std::move(staging_));
  staging_ = {};
  return D3D_OK;
}

bool GLBufferStore::WriteUnsynchronized() {
  // The locks promised that GL draws nothing from the written range: it need not wait.
  const GLsizeiptr bytes = dirtyEnd_ - dirtyBegin_;
  void* target = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, dirtyBegin_, bytes,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target == nullptr) return false;
  std::memcpy(target, Target() + dirtyBegin_, static_cast<std::size_t>(bytes));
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
