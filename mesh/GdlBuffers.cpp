/*
 * Creates Direct3D 9 index and vertex buffers and fills them from a block of bytes. Both creators
 * take the same path: rule out a missing device or unusable size, create the buffer, report the
 * result, then copy through Fill. The caller gets either a filled buffer, which it must release,
 * or null.
 */
#include "mesh/GdlBuffers.h"

#include <bit>
#include <cstring>
#include <limits>

#include "core/GameErrors.h"
#include "render/RenderDevice.h"

// Index and vertex bytes go from the little-endian file straight into the buffers.
static_assert(std::endian::native == std::endian::little, "model data is copied as stored");

namespace nGdl {

namespace {

// Locks the whole buffer and copies the bytes in; a buffer that cannot be filled is released.
template <class T>
T* Fill(T* buffer, const std::uint8_t* data, std::size_t bytes) {
  void* locked = nullptr;
  // Offset 0 and size 0 lock the whole buffer. On failure it is released here because the caller
  // receives null and has no pointer to release.
  if (FAILED(buffer->Lock(0, 0, &locked, 0)) || locked == nullptr) {
    buffer->Release();
    return nullptr;
  }
  std::memcpy(locked, data, bytes);
  buffer->Unlock();
  return buffer;
}

bool Creatable(std::size_t bytes) {
  // Direct3D takes the length as a 32-bit UINT. Without the upper limit the cast would cut
  // 4294967302 bytes down to 6.
  return g_pD3DDevice != nullptr && bytes != 0 && bytes <= std::numeric_limits<UINT>::max();
}

}  // namespace

IDirect3DIndexBuffer9* CreateFilledIndexBuffer(const std::uint8_t* data, std::size_t bytes, DWORD usage, D3DPOOL pool) {
  if (!Creatable(bytes)) return nullptr;
  IDirect3DIndexBuffer9* buffer = nullptr;
  const HRESULT result =
      g_pD3DDevice->CreateIndexBuffer(static_cast<UINT>(bytes), usage, D3DFMT_INDEX16, pool, &buffer, nullptr);
  CheckD3DResult(result, __FILE__, __LINE__);
  if (FAILED(result) || buffer == nullptr) return nullptr;
  return Fill(buffer, data, bytes);
}

IDirect3DVertexBuffer9* CreateFilledVertexBuffer(const std::uint8_t* data, std::size_t bytes, DWORD usage, DWORD fvf,
                                                 D3DPOOL pool) {
  if (!Creatable(bytes)) return nullptr;
  IDirect3DVertexBuffer9* buffer = nullptr;
  const HRESULT result =
      g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(bytes), usage, fvf, pool, &buffer, nullptr);
  CheckD3DResult(result, __FILE__, __LINE__);
  if (FAILED(result) || buffer == nullptr) return nullptr;
  return Fill(buffer, data, bytes);
}

}  // namespace nGdl
