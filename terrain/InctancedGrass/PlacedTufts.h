#pragma once
// A grass layer's tufts drawn in one draw: every tuft slot (batch, quarter, place in the
// quarter) has its own copy of its variant's vertices. Three vertex streams: the world
// positions of the tufts (the variant's vertex plus the tuft's local place, plus the batch's
// centre: the sums the per-quarter draw's shader makes, in its order, so the picture is the
// same; stream 0), the normals and texture coordinates (stream 1, as built) and every
// vertex's tuft fade (stream 2). The index buffer lists the triangles of the tufts drawn, in
// slot order; a tuft faded below the threshold shows no pixel and is left out, so its
// vertices are not shaded. A copy's position is written only when its place or its block's
// centre differs from the one written last (a move of the blocks, a new placement), its fade
// only when the fade differs, and the index list only when the tufts drawn differ: a still
// camera sends nothing, a moving one the fades and the list.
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

  // Starts a frame: no slot drawn yet; tufts faded below fadedOut are left out (the shader
  // drops them too).
  void Begin(float fadedOut);
  // Slot s (given in rising order) draws its first count tufts: local records (xyz the place
  // in the block, w the fade), the block moved to centre (x, z).
  void AddSlot(int slot, const D3DXVECTOR4* local, int count, const D3DXVECTOR3& centre);
  // Writes what changed of the frame's positions, fades and index list and draws the tufts
  // (the effect's pass begun by the caller); the number of draws made (0 or 1).
  int Draw();
  // Copies whose positions, copies whose fades and the index lists the draws so far wrote
  // (tests read them).
  long long GetWrittenPlaces() const { return m_nWrittenPlaces; }
  long long GetWrittenFades() const { return m_nWrittenFades; }
  long long GetWrittenIndexLists() const { return m_nWrittenIndexLists; }

 private:
  struct SSlot {
    int slot;
    const D3DXVECTOR4* local;
    int count;
    D3DXVECTOR3 centre;
  };
  // What the vertex buffers hold for one copy: its place in the block, its block's centre
  // and its fade.
  struct SWritten {
    float x, y, z;
    float centreX, centreZ;
    float fade;
  };
  struct SRange {
    int first = 0, end = 0;  // copies; empty when first >= end
    void Add(int copy);
  };

  // Brings the records of the copies drawn up to the frame (m_Drawn); the copies that changed.
  void Update(SRange& places, SRange& fades);
  void WritePlaces(const SRange& range);
  void WriteFades(const SRange& range);
  void WriteIndices();

  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DVertexBuffer9* m_pPositions = nullptr;
  IDirect3DVertexBuffer9* m_pSurface = nullptr;
  IDirect3DVertexBuffer9* m_pFades = nullptr;
  IDirect3DIndexBuffer9* m_pIndices = nullptr;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  int m_nQuarter = 0;
  int m_nCopies = 0;
  int m_nVerts = 0;
  int m_nTris = 0;
  float m_fFadedOut = 0.0f;
  // Per copy of a slot: its variant's positions, and its variant's indices.
  std::vector<const SVariantVertex*> m_CopyVertices;
  std::vector<const std::uint32_t*> m_CopyIndices;
  std::vector<std::vector<SVariantVertex>> m_Variants;
  std::vector<std::vector<std::uint32_t>> m_VariantIndices;
  std::vector<SSlot> m_Slots;
  // The copies drawn this frame and those the index buffer lists, in rising order.
  std::vector<int> m_Drawn;
  std::vector<int> m_Listed;
  std::vector<SWritten> m_Written;  // per copy
  long long m_nWrittenPlaces = 0;
  long long m_nWrittenFades = 0;
  long long m_nWrittenIndexLists = 0;
};
