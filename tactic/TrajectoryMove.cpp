#include "tactic/TrajectoryMove.h"

CTrajectoryMove::CTrajectoryMove() { m_Frames.reserve(FRAMES); }
void CTrajectoryMove::Build(const D3DXVECTOR2*, unsigned, CSimpleAnimation* animation) { m_pAnimation = animation; }
float CTrajectoryMove::Heading(const D3DXVECTOR2&, const D3DXVECTOR2&) { return 0.0f; }
