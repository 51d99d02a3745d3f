#include "tactic/MoveAttackCircle.h"

#include "render/GroundPlane.h"

CMoveAttackCircle::CMoveAttackCircle() = default;
CMoveAttackCircle::~CMoveAttackCircle() noexcept(false) = default;
void CMoveAttackCircle::SetMarks() {}
void CMoveAttackCircle::ShowMove(const CSimpleStack<D3DXVECTOR2>& points) { Show(m_pMovePicture, points); }
void CMoveAttackCircle::ShowAttack(const CSimpleStack<D3DXVECTOR2>& points) { Show(m_pAttackPicture, points); }
void CMoveAttackCircle::Show(CTexture* /*picture*/, const CSimpleStack<D3DXVECTOR2>& /*points*/) {}
void CMoveAttackCircle::Update(float /*elapsedMs*/) {}
void CMoveAttackCircle::Render() {}
void CMoveAttackCircle::FixedUpdate() {}
void CMoveAttackCircle::ReleasePictures() {}
