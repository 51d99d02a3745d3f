/*
 * Every call here goes straight through the NPC pointer given at construction, so the control must
 * not be used once that NPC, which owns it, is gone.
 */
#include "world/NpcControl.h"

#include "world/Npc.h"

D3DXVECTOR3 CNpcControl::GetPosition() { return *m_pNpc->GetPosition(); }

bool CNpcControl::IsActive() { return m_pNpc->IsPickable(); }

bool CNpcControl::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  return m_pNpc->HitTest(origin, direction);
}

void CNpcControl::OnClick() {
  C3DControl::OnClick();
  m_pNpc->OnClick();
}

void CNpcControl::OnEnter() {
  C3DControl::OnEnter();
  m_pNpc->OnMouseOver();
}

void CNpcControl::OnLeave() {
  C3DControl::OnLeave();
  m_pNpc->OnMouseOut();
}
