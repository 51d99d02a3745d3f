#pragma once
// The animated block blended by the device's vertex tweening (chosen under load flag 8 when
// the device supports tweening): default-pool write-only buffers and the class's shared
// vertex declarations, which a device reset releases and rebuilds with the buffers.
#include "mesh/AnimDeclarations.h"
#include "mesh/GdlAnimMesh.h"

struct ST_VIDEO_TWEEN_ANIM : ST_ANIM_MESH {
  ST_VIDEO_TWEEN_ANIM();
  ~ST_VIDEO_TWEEN_ANIM() override;
  void SetStreams(int frame, int lod) override;
  void AfterDraw(int frame) override;
  void OnLostDevice(int loadFlags) override;
  void Reload(CGdlReader& file, int loadFlags) override;

  static const CAnimDeclarations& GetDeclarations() { return s_Declarations; }

 private:
  static inline CAnimDeclarations s_Declarations;
  bool m_bHoldsDeclarations = false;
};
