#pragma once
// A frame range shown mirrored on the track's frame axis: it advances like a plain range,
// but draws the mesh at the frame as far from the track's end as the current frame is from
// its start.
#include "mesh/SimpleAnimation.h"

class CInvSimpleAnimation : public CSimpleAnimation {
 public:
  CInvSimpleAnimation(const ST_ANIM_RANGE& range, CBaseMeshObject3D* mesh, bool ownsMesh);

  // DrawMeshPasses at level 0.
  void Render() override;
  // When visible: the mesh frame becomes track length - current frame - 1 (0 at the least),
  // then the mesh's passes; the own transform is not set.
  void DrawMeshPasses(int lod) override;
};
