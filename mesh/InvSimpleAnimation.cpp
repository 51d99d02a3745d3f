#include "mesh/InvSimpleAnimation.h"

#include <algorithm>

#include "mesh/BaseMeshObject3D.h"

CInvSimpleAnimation::CInvSimpleAnimation(const ST_ANIM_RANGE& range, CBaseMeshObject3D* mesh, bool ownsMesh)
    : CSimpleAnimation(range, mesh, ownsMesh) {}

void CInvSimpleAnimation::Render() { DrawMeshPasses(0); }

void CInvSimpleAnimation::DrawMeshPasses(int lod) {
  if (!m_bVisible) return;
  // A frame beyond a short (or empty) track would mirror to a negative frame.
  m_pMesh->m_nCurrentFrame = std::max(0, m_nTrackLength - m_nCurrentFrame - 1);
  m_pMesh->DrawPasses(lod);
}
