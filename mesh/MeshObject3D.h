#pragma once
// A free-standing model in the world: the level of detail from the camera distance (one
// level per 10 units), culling by its box moved into world space, a looping frame
// animation that can move the object along the model's root track, one sub-object tree
// per top node, placement on the terrain, and drawing in the water's reflection.
#include <memory>
#include <string>
#include <vector>

#include "mesh/BaseMeshObject3D.h"
#include "mesh/MeshSubObject3D.h"
#include "render/ReflRenderObject.h"

class CMeshObject3D : public CBaseMeshObject3D, public CReflRenderObject {
 public:
  CMeshObject3D(const std::string& name, const std::string& effectName, int loadFlags);
  CMeshObject3D(const std::string& name, CEffect* effect, int loadFlags);
  ~CMeshObject3D() noexcept(false) override;

  // The base update, then the level of detail and the in-frustum flag.
  void Update(float elapsedMs) override;
  // Every pass of the effect draws the sub-object trees, when the box is in the frustum
  // (shown or hidden alike).
  void Render() override;
  // A running turn, then (while animating) one frame step.
  void FixedUpdate() override;
  bool IsPickable() override { return m_bInFrustum; }
  // Moves the object by the matrix and fits it to the terrain.
  void PlaceByMatrix(const D3DXMATRIX& matrix) override;
  // The sub-object trees with the object's own effect, per pass, without transform and
  // without frustum test.
  void RenderHierarchy(bool onGround, int pass) override;
  // The base composition, the sub-objects' matrices (fitted to the terrain after a ground
  // placement) and the world-space box.
  void ComposeWorld() override;
  // Render without setting the world transform.
  void DrawPassesCurrentLod() override;
  // One frame step: the frame wraps to 0 at the frame count; on the other steps, with root
  // motion, the object moves on the ground by the track's step turned by its yaw.
  virtual void StepAnimation();
  void RenderReflection() override { Render(); }

  // Every pass of the effect (null: the object's own) draws the sub-object trees.
  void RenderWithEffect(CEffect* effect);

  int GetSubObjectCount() const { return static_cast<int>(m_SubObjects.size()); }
  CMeshSubObject3D* GetSubObject(int i) const { return m_SubObjects[static_cast<std::size_t>(i)].get(); }
  const D3DXVECTOR3* GetWorldBox() const { return m_vBox; }

  bool m_bRootMotion = false;
  bool m_bInFrustum = false;

 private:
  void Init();
  void DrawTrees(CEffect* effect);
  void TransformBox();

  std::vector<std::unique_ptr<CMeshSubObject3D>> m_SubObjects;
  D3DXVECTOR3 m_vBox[8];
};
