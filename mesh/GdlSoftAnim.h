#pragma once
// The animated block blended in software vertex processing (animated nodes loaded without
// load flag 8): system-memory buffers that survive a device reset, the class's shared
// vertex declarations, and software processing switched on around its draws when it was off.
#include "mesh/AnimDeclarations.h"
#include "mesh/GdlAnimMesh.h"

struct ST_SOFT_ANIM : ST_ANIM_MESH {
  ST_SOFT_ANIM();
  ~ST_SOFT_ANIM() override;
  void SetStreams(int frame, int lod) override;
  void AfterDraw(int frame) override;

  static const CAnimDeclarations& GetDeclarations() { return s_Declarations; }

  bool m_bSwitchedSoftware = false;  // this block turned software processing on

 private:
  static inline CAnimDeclarations s_Declarations;
};
