#pragma once
// The vertex and index buffers of one grass layer (every tuft copy already baked in, each
// copy's POSITION.w naming its entry in the effect's position array) and the vertex
// declaration all layers share. SetSource binds them for one plain indexed draw of count
// copies; the stream frequency only records that count.
#include <cstdint>
#include <vector>

#include "platform/D3D9Device.h"

class InstancedGeometry {
 public:
  // Buffers in the default pool (the layer is rebuilt after a device reset). Indices are
  // 16-bit, or 32-bit when indexFormat says so. Failures go through CheckD3DResult.
  InstancedGeometry(IDirect3DDevice9* device, int instanceCount, const D3DVERTEXELEMENT9* elements, int elementCount,
                    const void* vertices, int vertexBytes, const void* indices, int indexBytes,
                    D3DFORMAT indexFormat = D3DFMT_INDEX16);
  // Releases what Release has not.
  ~InstancedGeometry();
  InstancedGeometry(const InstancedGeometry&) = delete;
  InstancedGeometry& operator=(const InstancedGeometry&) = delete;

  // Stream 0 draws count copies: its frequency, the shared declaration, the indices and
  // the vertex buffer. Stops at the first step that fails (the streams are then partly set).
  void SetSource(int count);
  // Stream 0's frequency back to 1.
  void ResetSource();
  // Gives back the buffers; the last live geometry also gives back the shared declaration.
  void Release();

  // The stride of the shared declaration (bytes of one vertex).
  static UINT GetStride() { return s_nStride; }
  static IDirect3DVertexDeclaration9* GetDeclaration() { return s_pDeclaration; }
  static int GetLiveCount() { return s_nLive; }
  IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_pVertexBuffer; }
  IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_pIndexBuffer; }

 private:
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  bool m_bCounted = false;

  static inline IDirect3DVertexDeclaration9* s_pDeclaration = nullptr;
  static inline std::vector<D3DVERTEXELEMENT9> s_Elements;
  static inline UINT s_nStride = 0;
  static inline int s_nLive = 0;
};
