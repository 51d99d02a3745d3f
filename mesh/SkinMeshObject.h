#pragma once
// The render object of a skinned model: its level-of-detail meshes, texture/effect pairs
// and animation track come from the skin animation manager (shared with every object of
// the same animation name), its frame advances each fixed step and it draws through the
// skinned sub-objects. The base's model pointer stays null.
//
// A process-wide count of live objects decides the manager's life: the first object
// fetches it, the destruction of the last one deletes it with every cached mesh and track.
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/BaseMeshObject3D.h"
#include "mesh/TextureEffectPair.h"

class CEffect;

namespace NSkinAnimation {
class CSkinMesh;
class CSkinTrack;
}  // namespace NSkinAnimation

class SkinMeshObject : public CBaseMeshObject3D {
 public:
  // animation name: "mesh file;level count;track file".
  SkinMeshObject(const std::string& animationName, const std::string& effectName);
  SkinMeshObject(const std::string& animationName, CEffect* effect);
  ~SkinMeshObject() noexcept(false) override;

  // The render object's step, then one frame on (back to 0 at the frame count) while
  // animating.
  void FixedUpdate() override;

  void DrawWithEffect(int lod) override;
  void DrawGeometry(int lod) override;
  void DrawGeometryCurrentLod() override;
  void DrawPasses(int lod) override;
  const D3DXVECTOR3* GetBoxCorners() override;
  // The level's parts as the last skinning of its shared mesh posed them: true right after
  // this object drew that level.
  bool BoundDrawnPoints(int lod, const D3DXMATRIX& matrix, D3DXVECTOR2& lo, D3DXVECTOR2& hi) override;
  int GetTrackLength() override;
  const D3DXVECTOR3* GetTrackPoints() override;
  // Whether the ray meets the model posed at the frame (its finest level), placed by the
  // matrix: the skinned parts and the rigid parts the mesh draws. The parts are posed and
  // their triangles tested only when the ray's line meets the box of the frame's posed
  // points (worked out the first time the frame is asked for and kept).
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                    int frame) override;
  bool PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3* corners) override;

  // Gives the first pair whose effect has that name a private effect of the name and
  // returns it (the caller sets its parameters for this object alone); null when no pair
  // uses that effect.
  CEffect* MakeEffectChangeable(const std::string& effectName);

  // Deletes the manager with every cached mesh set and track, whatever objects live.
  static void DeleteManager();
  static int GetLiveSkinCount() { return s_nLiveSkinCount; }
  // How many rays every skinned object has tested against its posed triangles.
  static std::uint64_t GetPosedRayTests() { return s_nPosedRayTests; }
  // Benchmarks and tests set it to pick the old way: every ray posed against the triangles.
  static inline bool s_bPoseEveryRay = false;

  const std::vector<NSkinAnimation::CSkinMesh*>& GetLevelMeshes() const { return m_Meshes; }
  NSkinAnimation::CSkinTrack* GetTrack() const { return m_pTrack; }
  std::vector<ST_TEXTURE_EFFECT>& GetPairs() { return m_Pairs; }

 private:
  void Init(const std::string& animationName);
  int ClampLod(int lod) const;

  // The box of the finest level's points posed at one frame, in the mesh's own space.
  struct ST_POSED_BOX {
    enum E_STATE { PB_UNKNOWN, PB_BOX, PB_NOTHING_POSED, PB_UNBOUNDED } m_eState = PB_UNKNOWN;
    D3DXVECTOR3 m_vLo{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vHi{0.0f, 0.0f, 0.0f};
  };
  // The frame's posed box, worked out on the first request; unbounded for a frame outside
  // the first track or points that are not finite.
  ST_POSED_BOX PosedBox(int frame);
  // False only when the ray cannot meet the posed parts: nothing poses at the frame, or the
  // ray's line misses their box placed by the matrix.
  bool MayMeetPosedParts(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix, int frame);

  std::vector<NSkinAnimation::CSkinMesh*> m_Meshes;  // shared with the manager's cache
  NSkinAnimation::CSkinTrack* m_pTrack = nullptr;    // shared with the manager's cache
  std::vector<ST_TEXTURE_EFFECT> m_Pairs;
  std::vector<ST_POSED_BOX> m_PosedBoxes;  // one per frame of the first track

  static inline int s_nLiveSkinCount = 0;
  static inline std::uint64_t s_nPosedRayTests = 0;
};
