#include "render/TextBuffers.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/GameException.h"
#include "render/RenderDevice.h"

void CTextBuffers::Create() {
  if (Exists()) return;
  if (g_pD3DDevice == nullptr) THROW_GAME_EXCEPTION("Text buffers need the device");
  const UINT vertexBytes = CHUNK_COUNT * CHUNK_VERTICES * VERTEX_BYTES;
  const UINT indexBytes = QUADS_PER_CHUNK * 6 * sizeof(std::uint16_t);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  void* data = nullptr;
  if (FAILED(g_pD3DDevice->CreateVertexBuffer(vertexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, FVF,
                                              D3DPOOL_SYSTEMMEM, &vb, nullptr)) ||
      FAILED(vb->Lock(0, 0, &data, 0))) {
    if (vb != nullptr) vb->Release();
    THROW_GAME_EXCEPTION("Cannot create the text vertex buffer");
  }
  std::memset(data, 0, vertexBytes);
  vb->Unlock();
  if (FAILED(g_pD3DDevice->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &ib,
                                             nullptr)) ||
      FAILED(ib->Lock(0, 0, &data, 0))) {
    if (ib != nullptr) ib->Release();
    vb->Release();
    THROW_GAME_EXCEPTION("Cannot create the text index buffer");
  }
  auto* indices = static_cast<std::uint16_t*>(data);
  for (UINT q = 0; q < QUADS_PER_CHUNK; ++q) {
    const auto first = static_cast<std::uint16_t>(4 * q);
    const std::uint16_t quad[6] = {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                                   static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 3),
                                   static_cast<std::uint16_t>(first + 2)};
    std::memcpy(indices + 6 * q, quad, sizeof(quad));
  }
  ib->Unlock();
  s_pVertexBuffer = vb;
  s_pIndexBuffer = ib;
  s_Free.Clear();
  for (UINT chunk = CHUNK_COUNT; chunk-- > 0;) s_Free.Push(ST_T_FRAGMENT{chunk * CHUNK_VERTICES, CHUNK_VERTICES, 0});
}

void CTextBuffers::Release() {
  if (s_pVertexBuffer != nullptr) s_pVertexBuffer->Release();
  if (s_pIndexBuffer != nullptr) s_pIndexBuffer->Release();
  s_pVertexBuffer = nullptr;
  s_pIndexBuffer = nullptr;
  s_Free.Clear();
}

void CTextBuffers::Reserve(std::size_t chunks, const char* what) {
  if (!Exists()) THROW_GAME_EXCEPTION(std::string(what) + ": the text buffers do not exist");
  if (chunks > s_Free.GetCount())
    THROW_GAME_EXCEPTION(std::string(what) + " needs " + std::to_string(chunks) + " text chunks, " +
                         std::to_string(s_Free.GetCount()) + " are free");
}

ST_TEXT_VERTEX* CTextBuffers::Lock(const ST_T_FRAGMENT& chunk, UINT vertices) {
  if (vertices == 0 || vertices > CHUNK_VERTICES || chunk.m_nFirstVertex % CHUNK_VERTICES != 0 ||
      chunk.m_nFirstVertex >= CHUNK_COUNT * CHUNK_VERTICES)
    THROW_GAME_EXCEPTION("Text chunk out of range");
  void* data = nullptr;
  if (FAILED(s_pVertexBuffer->Lock(chunk.m_nFirstVertex * VERTEX_BYTES, vertices * VERTEX_BYTES, &data,
                                   D3DLOCK_NOOVERWRITE)) ||
      data == nullptr)
    THROW_GAME_EXCEPTION("Cannot lock the text vertex buffer");
  return static_cast<ST_TEXT_VERTEX*>(data);
}

void CTextBuffers::Unlock() { s_pVertexBuffer->Unlock(); }
