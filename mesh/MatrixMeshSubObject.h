#pragma once
// A rigid part of a skinned mesh attached to one bone: its vertices are drawn as they are,
// placed by the first key of the frame of its bone track (with x, y and z negated). In an
// effect-pass draw of the mesh it only remembers the draw (track list, frame, effect,
// texture and the device's world matrix); its holder shows it through DrawWithMatrix. A
// track index outside the track list, or a frame without keys, draws nothing.
#include "mesh/SkinMeshSubObject.h"
#include "platform/D3D9Device.h"

namespace NSkinAnimation {

class CMatrixMeshSubObject : public CSkinMeshSubObject {
 public:
  explicit CMatrixMeshSubObject(ST_MATRIX_RECORD record);
  ~CMatrixMeshSubObject() noexcept(false) override;

  void CreateResources() override;

  // Immediate: drawn at its bone under the matrix; otherwise remembered only.
  void Draw(const SkinTrackList& tracks, int frame, CEffect* effect, CTexture* texture) override;
  // Its triangles placed at its bone of the frame, then by the matrix; a part its holder
  // shows (not drawn by the mesh) is never a hit.
  bool IntersectAtFrame(const SkinTrackList& tracks, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        const D3DXMATRIX& matrix, int frame) override;
  // Drawn at once at its bone inside the caller's pass.
  void DrawInPass(const SkinTrackList& tracks, int frame, CTexture* texture) override;
  // Its vertices at its bone of the frame; nothing for a part the mesh does not draw.
  void BoundPosedPoints(const SkinTrackList& tracks, int frame, const D3DXMATRIX& matrix, D3DXVECTOR2& lo,
                        D3DXVECTOR2& hi) const override;
  // Its vertices at its bone of the frame, also while its holder shows it: the holder may
  // hand it back to the mesh at any time.
  bool BoundAtFrame(const SkinTrackList& tracks, int frame, D3DXVECTOR3& lo, D3DXVECTOR3& hi) override;

  // World transform = matrix; immediate: drawn at its bone with the given track list and
  // frame and the remembered effect and texture; not immediate: drawn rigidly (no bone)
  // with the remembered effect and texture.
  void DrawWithMatrix(const D3DXMATRIX& matrix, bool immediate, const SkinTrackList* tracks, int frame);

  // The bone matrix of the frame's first key times diag(-1, -1, -1, 1); false when the
  // track list has no keys for it.
  bool PartMatrix(const SkinTrackList& tracks, int frame, D3DXMATRIX& out) const;

  // The effect (and texture) the holder's draws use until the mesh's next draw remembers its
  // own: a holder may show the part before the mesh was ever drawn.
  void UseEffect(CEffect* effect, CTexture* texture) {
    m_pEffect = effect;
    m_pTexture = texture;
  }

  const ST_MATRIX_RECORD& GetRecord() const { return m_Record; }

  const SkinTrackList* GetRememberedTracks() const { return m_pTracks; }
  CEffect* GetRememberedEffect() const { return m_pEffect; }
  const D3DXMATRIX& GetRememberedWorld() const { return m_mWorld; }

  // Whether the mesh's in-pass draws show the part.
  bool m_bDrawnByMesh = true;

 private:
  void BindStreams(CTexture* texture);
  void DrawPasses(CEffect* effect, CTexture* texture);

  ST_MATRIX_RECORD m_Record;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  bool m_bImmediate = false;
  const SkinTrackList* m_pTracks = nullptr;
  int m_nFrame = 0;
  CEffect* m_pEffect = nullptr;
  CTexture* m_pTexture = nullptr;
  D3DXMATRIX m_mWorld;
};

}  // namespace NSkinAnimation
