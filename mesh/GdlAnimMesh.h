#pragma once
// The mesh block of a node animated by key frames: a uv stream (the block's vertex data),
// key frames of positions and normals, and per frame the key it shows and how far it is
// blended towards the next key. The subclasses choose how the two keys are blended (on the
// device, in effects, in software) and so the pool and usage of the buffers.
#include <cstdint>
#include <vector>

#include "mesh/GdlMeshBlock.h"

class CAnimDeclarations;

// One key frame: vertex count × (float3 position, float3 normal).
struct ST_KEY_FRAME {
  std::vector<std::uint8_t> m_Data;  // kept only under load flag 2
  IDirect3DVertexBuffer9* m_pBuffer = nullptr;
  std::uint32_t m_nFilePosition = 0;
};

// A frame shows key m_nKey, blended towards key m_nKey + 1 by m_fTween (0: the key alone).
struct ST_FRAME_RECORD {
  std::int32_t m_nKey = 0;
  float m_fTween = 0;
};

struct ST_ANIM_MESH : ST_BASE_MESH {
  ~ST_ANIM_MESH() override;
  void Load(CGdlReader& file, std::uint32_t frameCount, int loadFlags) override;
  // Releases every buffer when they live in the default pool.
  void OnLostDevice(int loadFlags) override;
  void Reload(CGdlReader& file, int loadFlags) override;
  // The coarsest level's triangles over the kept positions of the frame's key; raises
  // "Нет сетки" without kept geometry.
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                    int frame) const override;
  bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame) const override;

  // The record of the frame, clamped to the block's frames.
  const ST_FRAME_RECORD& FrameAt(int frame) const;
  // Index buffer lod, stream 0 = uv, stream 1 = key k and, when the frame tweens,
  // stream 2 = key k + 1. Returns the frame's record.
  const ST_FRAME_RECORD& BindKeys(int frame, int lod);
  // FVF 0x112 back on the device, as the static blocks expect it.
  static void RestoreStaticFormat();
  // BindKeys, then the declaration for one key, or for two keys with vertex tweening by
  // the frame's tween factor.
  void SetTweenStreams(int frame, int lod, const CAnimDeclarations& declarations);
  // Tweening off when the frame tweened; FVF 0x112.
  void EndTween(int frame);

  std::vector<ST_KEY_FRAME> m_Keys;
  std::vector<ST_FRAME_RECORD> m_Frames;  // always kept
  D3DPOOL m_ePool = D3DPOOL_DEFAULT;
  DWORD m_dwUsage = D3DUSAGE_WRITEONLY;
  bool m_bKept = false;  // loaded under load flag 2

 protected:
  // The subclass's pool and usage, set before Load reads the file.
  ST_ANIM_MESH(D3DPOOL pool, DWORD usage) : m_ePool(pool), m_dwUsage(usage | D3DUSAGE_WRITEONLY) {}

 private:
  void CreateBuffers(const CGdlReader& file);
  void ReleaseBuffers();
  bool Intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix, int frame,
                 bool reversed) const;
};
