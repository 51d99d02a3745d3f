#pragma once
// The mesh block of a static node: index buffers per level of detail and 32-byte vertices
// (position, normal, uv; FVF XYZ | NORMAL | TEX1), in default-pool write-only buffers under
// load flag 1 and kept in memory under load flag 2. It sets its vertex format with its
// streams; the animated blocks also put FVF 0x112 back after each of their draws.
#include "mesh/GdlMeshBlock.h"

struct ST_STATIC_MESH : ST_BASE_MESH {
  static constexpr DWORD FVF = 0x112;

  ~ST_STATIC_MESH() override = default;
  void Load(CGdlReader& file, std::uint32_t frameCount, int loadFlags) override;
  // Index buffer lod, FVF 0x112 and stream 0 (stride 32).
  void SetStreams(int frame, int lod) override;
  void OnLostDevice(int loadFlags) override;
  void Reload(CGdlReader& file, int loadFlags) override;
  // The coarsest level's triangles over the kept vertices; false without kept geometry.
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                    int frame) const override;
  bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame) const override;

 private:
  void CreateBuffers(const CGdlReader& file);
};
