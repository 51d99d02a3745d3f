#pragma once
// Draws every tree of a forest. Each instance's planes (its tree type's plane model, scaled
// by the instance) are baked into one vertex buffer, with the instance position in a second
// stream; every update sorts the instances around the camera into bands (CTreeBands): near
// trees drawn in 3D, a cross-fade band drawn both ways, far trees as planes in one indexed
// draw and a last band whose planes fade out up to the visible distance. The first near
// trees carry collision circles; an optional hidden circle (a battle's field) hides trees.
//
// Limits: at most MAX_GROUPS tree groups and MAX_INSTANCES instances per massive; the plane
// indices are 16-bit while the planes fit 65,536 vertices, 32-bit beyond.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"
#include "render/RenderObject3D.h"
#include "terrain/ForestTree.h"
#include "terrain/TreeBands.h"

namespace NCollisionDetection {
class CollideObject;
}

namespace NForest {

class Tree;

class TreeMassive : public CRenderObject {
 public:
  static constexpr int MAX_GROUPS = 24;
  static constexpr int MAX_INSTANCES = 12000;

  // A render object that only carries a position: the owner of a collision circle.
  class PositionObject : public CRenderObject3D {
   public:
    void Render() override {}
  };

  // Loads the effect "PlaneTree" and its texture and makes the collision circles.
  TreeMassive();
  ~TreeMassive() noexcept(false) override;

  void SetGroupCount(int groups);
  void SetGroupSize(int group, int count);
  // The instance at place `indexInGroup` of the group; over the limits is refused.
  void AddTree(int group, int indexInGroup, const D3DXMATRIX* world, Tree* tree);
  // Bakes the planes and creates the device buffers; refused without trees or twice.
  void FinishAdding();

  void SetHiddenCircle(float x, float y, float z, float radius);
  void ClearHiddenCircle();
  // crossFadeDistanceStart, crossFadeDistanceEnd, visibleTreeDistance, visibleTreeFadeDistance.
  void SetDistances(const float distances[4]);

  void Update(float elapsedMs) override;
  void Render() override;
  void RenderShadow();
  void OnLostDevice() override;
  void OnResetDevice() override;

  const CTreeBands& GetBands() const { return m_Bands; }
  const ST_TREE_BAND_SETTINGS& GetSettings() const { return m_Settings; }
  bool UsesWideIndices() const { return m_bWideIndices; }
  int GetInstanceCount() const { return static_cast<int>(m_Instances.size()); }
  int GetCollisionCount() const { return static_cast<int>(m_Collision.size()); }
  NCollisionDetection::CollideObject* GetCollider(int i) const { return m_Collision[static_cast<std::size_t>(i)].second; }

 private:
  struct ST_INSTANCE {
    D3DXMATRIX m_mWorld;
    D3DXVECTOR3 m_vPosition{0, 0, 0};
    D3DXVECTOR3 m_vScale{1, 1, 1};
    float m_fCollisionRadius = 0.0f;
    int m_nGroup = 0;
    bool m_bSet = false;
  };
  struct ST_GROUP {
    Tree* m_pTree = nullptr;
    std::vector<ST_INSTANCE> m_Instances;
  };

  void RequireFinished() const;
  void RequireOpen() const;
  void CreateBuffers();
  void FillBuffers();
  void ReleaseBuffers();
  bool FillIndexBuffer(IDirect3DIndexBuffer9* buffer, const std::vector<std::uint32_t>& list);
  void UpdateCollision();
  void SetPlaneParameters(bool shadow);
  void SetLightsAndFog();
  void SetFade(float fade);
  void DrawPlanes(D3DXHANDLE technique, IDirect3DIndexBuffer9* buffer, unsigned start, unsigned count);

  ST_TREE_BAND_SETTINGS m_Settings;
  float m_fMinFadeDist = 0.0f, m_fMaxFadeDist = 0.0f, m_fMinVisibleDist = 0.0f, m_fMaxVisibleDist = 0.0f;
  int m_nAlphaRef = 0;
  D3DXHANDLE m_hTFactor = nullptr, m_hAlphaRef = nullptr, m_hLights = nullptr;
  D3DXHANDLE m_hFogStart = nullptr, m_hFogEnd = nullptr, m_hFogColor = nullptr;
  D3DXHANDLE m_hFarShadow = nullptr, m_hFar = nullptr, m_hTransition = nullptr;

  std::vector<ST_GROUP> m_Groups;
  std::vector<ST_INSTANCE*> m_Instances;  // in group order, after FinishAdding
  int m_nAdded = 0;
  bool m_bFinished = false;
  CTreeBands m_Bands;
  std::vector<ST_TREE_PLANE_VERTEX> m_Vertices;
  std::vector<D3DXVECTOR3> m_InstancePositions;  // stream 1, one per vertex
  bool m_bWideIndices = false;

  IDirect3DVertexBuffer9* m_pVB0 = nullptr;
  IDirect3DVertexBuffer9* m_pVB1 = nullptr;
  IDirect3DIndexBuffer9* m_pFarIB = nullptr;
  IDirect3DIndexBuffer9* m_pTransitionIB = nullptr;
  IDirect3DIndexBuffer9* m_pFadingIB = nullptr;
  IDirect3DIndexBuffer9* m_pShadowIB = nullptr;

  std::vector<std::pair<std::unique_ptr<PositionObject>, NCollisionDetection::CollideObject*>> m_Collision;

  static inline IDirect3DVertexDeclaration9* s_pDeclaration = nullptr;
  static inline int s_nLive = 0;
};

}  // namespace NForest
