#pragma once
// A grass layer's tufts drawn in few draws: every tuft slot (batch, quarter, place in the
// quarter) has its own copy of its variant's vertices, so a run of quarters goes in one draw.
// Three vertex streams: the world positions of the tufts (the variant's vertex plus the
// tuft's local place, plus the batch's centre: the sums the per-quarter draw's shader makes,
// in its order, so the picture is the same; stream 0), the normals and texture coordinates
// (stream 1, as built) and every vertex's tuft fade (stream 2). A copy's position is written
// only when its place or its block's centre differs from the one written last (a move of the
// blocks, a new placement), its fade only when the fade differs: a still camera sends
// nothing, a moving one the fades. Tufts between two drawn runs that are not drawn get a
// fade below every threshold: the shader drops them as it drops faded-out ones.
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
  // Writes what changed of the frame's positions and fades and draws the runs (the effect's
  // pass begun by the caller); the number of draws made.
  int Draw();
  // Copies whose positions, and copies whose fades, the draws so far wrote (tests read them).
  long long GetWrittenPlaces() const { return m_nWrittenPlaces; }
  long long GetWrittenFades() const { return m_nWrittenFades; }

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

  // Brings the records of the runs' copies up to the frame; the copies that changed.
  void Update(const std::vector<SRun>& runs, SRange& places, SRange& fades);
  void WritePlaces(const SRange& range);
  void WriteFades(const SRange& range);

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
  // Per copy of a slot: its variant's positions.
  std::vector<const SVariantVertex*> m_CopyVertices;
  std::vector<std::vector<SVariantVertex>> m_Variants;
  std::vector<SSlot> m_Slots;
  std::vector<SRun> m_Runs;
  std::vector<SWritten> m_Written;  // per copy
  long long m_nWrittenPlaces = 0;
  long long m_nWrittenFades = 0;
};
