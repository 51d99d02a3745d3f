#include "mesh/GdlSoftAnim.h"

#include "render/RenderDevice.h"

ST_SOFT_ANIM::ST_SOFT_ANIM() : ST_ANIM_MESH(D3DPOOL_SYSTEMMEM, D3DUSAGE_SOFTWAREPROCESSING) {
  s_Declarations.Acquire();
}

ST_SOFT_ANIM::~ST_SOFT_ANIM() { s_Declarations.Release(); }

void ST_SOFT_ANIM::SetStreams(int frame, int lod) {
  if (!g_pD3DDevice->GetSoftwareVertexProcessing()) {
    g_pD3DDevice->SetSoftwareVertexProcessing(TRUE);
    m_bSwitchedSoftware = true;
  }
  SetTweenStreams(frame, lod, s_Declarations);
}

void ST_SOFT_ANIM::AfterDraw(int frame) {
  EndTween(frame);
  if (m_bSwitchedSoftware) g_pD3DDevice->SetSoftwareVertexProcessing(FALSE);
  m_bSwitchedSoftware = false;
}
