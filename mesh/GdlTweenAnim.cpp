#include "mesh/GdlTweenAnim.h"

#include "mesh/GdlModel.h"

ST_VIDEO_TWEEN_ANIM::ST_VIDEO_TWEEN_ANIM() : ST_ANIM_MESH(D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY) {
  s_Declarations.Acquire();
  m_bHoldsDeclarations = true;
}

ST_VIDEO_TWEEN_ANIM::~ST_VIDEO_TWEEN_ANIM() {
  if (m_bHoldsDeclarations) s_Declarations.Release();
}

void ST_VIDEO_TWEEN_ANIM::SetStreams(int frame, int lod) { SetTweenStreams(frame, lod, s_Declarations); }

void ST_VIDEO_TWEEN_ANIM::AfterDraw(int frame) { EndTween(frame); }

void ST_VIDEO_TWEEN_ANIM::OnLostDevice(int loadFlags) {
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  ST_ANIM_MESH::OnLostDevice(loadFlags);
  if (m_bHoldsDeclarations) s_Declarations.Release();
  m_bHoldsDeclarations = false;
}

void ST_VIDEO_TWEEN_ANIM::Reload(CGdlReader& file, int loadFlags) {
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  if (!m_bHoldsDeclarations) s_Declarations.Acquire();
  m_bHoldsDeclarations = true;
  ST_ANIM_MESH::Reload(file, loadFlags);
}
