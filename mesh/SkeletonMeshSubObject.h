#pragma once
// A skinned part deformed on the CPU every draw: points and point normals in bone space,
// grouped by bone, are transformed by the bone matrices of the frame's keys, and each
// output vertex is the weighted sum of one to four transformed points. The result goes
// into a ring of two dynamic vertex buffers locked with DISCARD, so that the buffer the
// device has just drawn from is not written by the next draw.
//
// Its record was checked on reading (SkmReader.h); a part whose track does not fit it (track
// index, keys per frame, keys of the frame) is not drawn.
#include "core/ObjectPool.h"
#include "mesh/SkinMeshSubObject.h"
#include "platform/D3D9Device.h"

namespace NSkinAnimation {

class CSkeletonMeshSubObject : public CSkinMeshSubObject {
 public:
  static constexpr int RING_SIZE = 2;

  // Takes the record and raises the scratch arrays' largest count; no device resources.
  explicit CSkeletonMeshSubObject(ST_SKELETON_RECORD record);
  // Leaves the registry and releases the buffers.
  ~CSkeletonMeshSubObject() noexcept(false) override;

  // Creates the material textures, the index buffer and the ring, and joins the registry.
  void CreateResources() override;

  void Draw(const SkinTrackList& tracks, int frame, CEffect* effect, CTexture* texture) override;
  bool IntersectAtFrame(const SkinTrackList& tracks, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        const D3DXMATRIX& matrix, int frame) override;
  void DrawInPass(const SkinTrackList& tracks, int frame, CTexture* texture) override;
  // The output vertices as the last skinning left them (the frame is not posed again).
  void BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                        D3DXVECTOR2& hi) const override;
  // Its points skinned at the frame.
  bool BoundAtFrame(const SkinTrackList& tracks, int frame, D3DXVECTOR3& lo, D3DXVECTOR3& hi) override;

  // Releases the ring (it is then empty); OnResetDevice creates it again.
  void OnLostDevice();
  void OnResetDevice();

  // Poses the output vertices at the frame (SkinSkeleton over the shared scratch arrays);
  // false, and nothing changed, when the track does not fit this part.
  bool Skin(const SkinTrackList& tracks, int frame);

  const ST_SKELETON_RECORD& GetRecord() const { return m_Record; }
  const std::vector<ST_SKIN_VERTEX>& GetOutput() const { return m_Record.m_Output; }
  std::size_t GetRingCount() const { return m_Ring.GetCount(); }

 private:
  // Skins, fills the ring's current buffer and binds the streams; false when nothing is to
  // be drawn.
  bool Prepare(const SkinTrackList& tracks, int frame, CTexture* texture);
  void FillBuffer(IDirect3DVertexBuffer9* buffer);
  void ReleaseRing();

  ST_SKELETON_RECORD m_Record;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  ObjectPool<IDirect3DVertexBuffer9*> m_Ring;
  int m_nRingSize = RING_SIZE;
  bool m_bRegistered = false;
};

}  // namespace NSkinAnimation
