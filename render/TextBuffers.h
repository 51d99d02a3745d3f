#pragma once
// The vertex and index buffers that every string of every font shares, and the stack of
// free chunks of the vertex buffer. The vertex buffer holds CHUNK_COUNT chunks of
// CHUNK_VERTICES text vertices (one chunk = 256 glyph quads); the index buffer holds the
// indices of 256 quads, quad q as 4q, 4q+1, 4q+2, 4q+1, 4q+3, 4q+2. Both live in system
// memory, so a device reset needs nothing from them. The first font creates them and the
// last one releases them.
//
// A string takes whole chunks and gives them back; when fewer chunks are free than a text
// needs, the text is refused before any chunk is taken (no write ever goes past a chunk).
#include <cstddef>

#include "core/SimpleStack.h"
#include "platform/D3D9Device.h"
#include "render/TextFragment.h"
#include "render/TextLayout.h"

class CTextBuffers {
 public:
  static constexpr UINT CHUNK_VERTICES = 1024;
  static constexpr UINT CHUNK_COUNT = 100;
  static constexpr UINT VERTEX_BYTES = sizeof(ST_TEXT_VERTEX);  // 20
  static constexpr UINT QUADS_PER_CHUNK = CHUNK_VERTICES / 4;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX1;

  // Creates both buffers (every vertex zeroed, z included) and fills the free stack with
  // the first vertices 99 x 1024 down to 0, so that chunk 0 is taken first. Throws
  // CGameException without a device or when a buffer cannot be made.
  static void Create();
  // Releases both buffers and empties the free stack.
  static void Release();
  static bool Exists() { return s_pVertexBuffer != nullptr; }

  static std::size_t GetFreeCount() { return s_Free.GetCount(); }
  // Throws CGameException naming the text's need when fewer than `chunks` are free.
  static void Reserve(std::size_t chunks, const char* what);
  // The next free chunk; Reserve first.
  static ST_T_FRAGMENT PopChunk() { return s_Free.Pop(); }
  static void PushChunk(const ST_T_FRAGMENT& fragment) { s_Free.Push(fragment); }

  // The chunk's first `vertices` vertices (at most CHUNK_VERTICES), locked with no-overwrite.
  static ST_TEXT_VERTEX* Lock(const ST_T_FRAGMENT& chunk, UINT vertices);
  static void Unlock();

  static IDirect3DVertexBuffer9* GetVertexBuffer() { return s_pVertexBuffer; }
  static IDirect3DIndexBuffer9* GetIndexBuffer() { return s_pIndexBuffer; }

 private:
  static inline IDirect3DVertexBuffer9* s_pVertexBuffer = nullptr;
  static inline IDirect3DIndexBuffer9* s_pIndexBuffer = nullptr;
  static inline CSimpleStack<ST_T_FRAGMENT> s_Free{CHUNK_COUNT};
};
