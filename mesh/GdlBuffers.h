#pragma once
// Device buffers of the model blocks, created and filled in one step from bytes the block
// kept or from the model file. A buffer of no bytes is not created (null), nor is one
// without a device; creation results pass through CheckD3DResult.
#include <cstddef>
#include <cstdint>

#include "platform/D3D9Device.h"

namespace nGdl {

IDirect3DIndexBuffer9* CreateFilledIndexBuffer(const std::uint8_t* data, std::size_t bytes, DWORD usage, D3DPOOL pool);
IDirect3DVertexBuffer9* CreateFilledVertexBuffer(const std::uint8_t* data, std::size_t bytes, DWORD usage, DWORD fvf,
                                                 D3DPOOL pool);

template <class T>
void ReleaseBuffer(T*& buffer) {
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
}

}  // namespace nGdl
