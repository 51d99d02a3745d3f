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

HRESULT GLBufferStore::Create(GLDevice* device, UINT length, DWORD usage) {
  if (length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
  Bytes zeros = Allocate(length, true);
  if (zeros == nullptr) return E_OUTOFMEMORY;
  while (gl.GetError() != GL_NO_ERROR) {
  }
  size_ = length;
  writeOnly_ = (usage & D3DUSAGE_WRITEONLY) != 0;
  gl.GenBuffers(1, &buffer_);
  counted_ = true;
  device->CountBuffer(+1, length);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), zeros.get(), GL_DYNAMIC_DRAW);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  if (!writeOnly_ || length <= CGLDrawBatch::MOST_STATIC_BYTES) {
    // A buffer the caller may read keeps its bytes in memory from the start: no lock of it,
    // NOOVERWRITE or not, reads GL back or waits for it. So does a buffer small enough that
    // every draw from it may be batched, which reads its vertices on the CPU (a few KB each,
    // against a read from GL at the first batched draw).
    copy_ = std::move(zeros);
    device->CountBufferCopy(+1, length);
  }
  return D3D_OK;
}

void GLBufferStore::Free(GLDevice* device) {
  if (counted_) {
    device->CountBuffer(-1, size_);
    if (copy_ != nullptr) device->CountBufferCopy(-1, size_);
    counted_ = false;
  }
  copy_.reset();
  if (!pieces_.empty()) device->GiveStaging(std::move(pieces_.front().bytes));
  pieces_.clear();
  if (buffer_ == 0) return;
  device->ForgetBuffer(buffer_);
  gl.DeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

void GLBufferStore::ReadBack(GLDevice* device, std::uint8_t* to, UINT begin, UINT end) {
  if (begin >= end) return;
  device->CountBufferReadBack(end - begin);
  gl.BindBuffer(GL_COPY_READ_BUFFER, buffer_);
  gl.GetBufferSubData(GL_COPY_READ_BUFFER, begin, end - begin, to);
  gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
}

GLBufferStore::Piece* GLBufferStore::Stage(GLDevice* device, UINT offset, UINT size) {
  for (Piece& piece : pieces_) {
    if (offset >= piece.begin && offset + size <= piece.begin + piece.size) return &piece;
  }
  Piece piece;
  piece.begin = offset;
  piece.size = size;
  piece.dirtyBegin = offset + size;
  piece.dirtyEnd = offset;
  if (pieces_.empty()) {
    piece.bytes = device->TakeStaging(size, !written_);
  } else {
    try {
      piece.bytes.resize(size);  // zeros
    } catch (const std::bad_alloc&) {
      piece.bytes.clear();
    }
  }
  if (piece.bytes.size() < size) {
    if (pieces_.empty() && !piece.bytes.empty()) device->GiveStaging(std::move(piece.bytes));
    return nullptr;
  }
  device->CountBufferStaging(size);
  // A nested lock over a range an earlier one holds sees what was written there.
  for (const Piece& earlier : pieces_) {
    const UINT begin = std::max(earlier.begin, offset);
    const UINT end = std::min(earlier.begin + earlier.size, offset + size);
    if (begin < end) std::memcpy(piece.bytes.data() + (begin - offset), earlier.bytes.data() + (begin - earlier.begin), end - begin);
  }
  pieces_.push_back(std::move(piece));
  return &pieces_.back();
}

bool GLBufferStore::MakeCopy(GLDevice* device) {
  Bytes copy = Allocate(size_, !written_);
  if (copy == nullptr) return false;
  if (written_) {
    ReadBack(device, copy.get(), 0, size_);
    device->CountBufferWait();
  }
  copy_ = std::move(copy);
  device->CountBufferCopy(+1, size_);
  return true;
}

const std::uint8_t* GLBufferStore::Contents(GLDevice* device) {
  if (copy_ != nullptr) return copy_.get();
  // A locked buffer's bytes are those of its staging areas until Unlock: no copy of it now.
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
    dirtyBegin_ = total;
    dirtyEnd_ = 0;
    discard_ = false;
    noOverwrite_ = true;
  }
  const bool writes = (flags & D3DLOCK_READONLY) == 0;
  std::uint8_t* at = nullptr;
  if (copy_ != nullptr) {
    at = copy_.get() + offset;
    if (writes) {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
  } else {
    // Only a write-only buffer is without a copy: its lock reads nothing of GL.
    Piece* piece = Stage(device, offset, size);
    if (piece == nullptr) return E_OUTOFMEMORY;
    at = piece->bytes.data() + (offset - piece->begin);
    if (writes) {
      piece->dirtyBegin = std::min(piece->dirtyBegin, offset);
      piece->dirtyEnd = std::max(piece->dirtyEnd, offset + size);
    }
  }
  ++locks_;
  if ((flags & D3DLOCK_DISCARD) != 0) discard_ = true;
  if ((flags & D3DLOCK_NOOVERWRITE) == 0) noOverwrite_ = false;
  *data = at;
  return D3D_OK;
}

void GLBufferStore::Send(const std::uint8_t* from, UINT begin, UINT end) {
  if (discard_ && begin == 0 && end == size_) {
    // The old contents may still be drawn from: give GL a fresh store, then fill it.
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size_), from, GL_DYNAMIC_DRAW);
  } else if (discard_ || !noOverwrite_ || !WriteUnsynchronized(from, begin, end)) {
    // (A discarding lock of part of a buffer without a copy: the rest stays as GL has it.)
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, begin, end - begin, from);
  }
  written_ = true;
}

HRESULT GLBufferStore::Unlock(GLDevice* device) {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  if (--locks_ != 0) return D3D_OK;
  const bool anyDirty = copy_ != nullptr ? dirtyBegin_ < dirtyEnd_
                                         : std::any_of(pieces_.begin(), pieces_.end(),
                                                       [](const Piece& p) { return p.dirtyBegin < p.dirtyEnd; });
  if (anyDirty) {
    // Draws waiting in a batch copied their vertices: they need not go to GL first.
    device->EnsureCurrentKeepingBatch();
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    if (copy_ != nullptr) {
      // With a copy a discarding lock renews the whole store from it.
      if (discard_) Send(copy_.get(), 0, size_);
      else Send(copy_.get() + dirtyBegin_, dirtyBegin_, dirtyEnd_);
    } else {
      for (const Piece& p : pieces_) {
        if (p.dirtyBegin < p.dirtyEnd) Send(p.bytes.data() + (p.dirtyBegin - p.begin), p.dirtyBegin, p.dirtyEnd);
      }
    }
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  if (!pieces_.empty()) device->GiveStaging(std::move(pieces_.front().bytes));
  pieces_.clear();
  return D3D_OK;
}

bool GLBufferStore::WriteUnsynchronized(const std::uint8_t* from, UINT begin, UINT end) {
  // The locks promised that GL draws nothing from the written range: it need not wait.
  const GLsizeiptr bytes = end - begin;
  void* target = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, begin, bytes,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target == nullptr) return false;
  std::memcpy(target, from, static_cast<std::size_t>(bytes));
  return gl.UnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
}

HRESULT GLVertexBuffer::Create(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               GLVertexBuffer** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  auto* b = new GLVertexBuffer(device, pool == D3DPOOL_SCRATCH ? D3DPOOL_SYSTEMMEM : pool);
  b->usage_ = usage;
  b->fvf_ = fvf;
  const HRESULT hr = b->store_.Create(device, length, usage);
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
  const HRESULT hr = b->store_.Create(device, length, usage);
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
