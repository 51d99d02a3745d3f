#pragma once
// A grass layer's tufts drawn in few draws: every tuft slot (batch, quarter, place in the
// quarter) has its own copy of its variant's vertices, so a run of quarters goes in one draw.
// Each frame the world positions of the tufts drawn (the variant's vertex plus the tuft's
// local place, plus the batch's centre: the sums the per-quarter draw's shader makes, in its
// order, so the picture is the same) and their fades are written into a vertex buffer (stream
// 0); the normals and texture coordinates (stream 1) and the indices stay as built. Tufts
// between two drawn runs that are not drawn get a fade below every threshold: the shader drops
// them as it drops faded-out ones.
#include <cstdint>
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"

class CPlacedTufts {
 public:
  // One vertex of a variant as the layer loaded it (scaled).
  struct SVariantVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
  };

  // slots of `quarter` copies each; copy j of every slot shows variant copyVariants[j].
  // Buffers in the default pool (the layer is rebuilt after a device reset); failures go
  // through CheckD3DResult.
  CPlacedTufts(IDirect3DDevice9* device, int slots, int quarter, const std::vector<std::vector<SVariantVertex>>& variants,
               const std::vector<std::vector<std::uint32_t>>& indices, const std::vector<int>& copyVariants);
  ~CPlacedTufts();
  CPlacedTufts(const CPlacedTufts&) = delete;
  CPlacedTufts& operator=(const CPlacedTufts&) = delete;

  // Starts a frame: no slot drawn yet.
  void Begin();
  // Slot s (given in rising order) draws its first count tufts: local records (xyz the place
  // in the block, w the fade), the block moved to centre (x, z).
  void AddSlot(int slot, const D3DXVECTOR4* local, int count, const D3DXVECTOR3& centre);
  // Writes the frame's positions and draws the runs (the effect's pass begun by the caller);
  // the number of draws made.
  int Draw();

 private:
  struct SSlot {
    int slot;
    const D3DXVECTOR4* local;
    int count;
    D3DXVECTOR3 centre;
  };
  struct SRun {
    int first, end;  // copies
  };

  void Fill(const std::vector<SRun>& runs);

  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DVertexBuffer9* m_pPositions = nullptr;
  IDirect3DVertexBuffer9* m_pSurface = nullptr;
  IDirect3DIndexBuffer9* m_pIndices = nullptr;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  int m_nQuarter = 0;
  int m_nCopies = 0;
  int m_nVerts = 0;
  int m_nTris = 0;
  // Per copy of a slot: its variant's positions.
  std::vector<const SVariantVertex*> m_CopyVertices;
  std::vector<std::vector<SVariantVertex>> m_Variants;
  std::vector<SSlot> m_Slots;
  std::vector<SRun> m_Runs;
};
