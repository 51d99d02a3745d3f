#pragma once
// The mouse side of an NPC: the 3D control that the controls manager picks. It answers with
// the NPC's position, pickability and ray test and hands the click, enter and leave to the
// NPC after the control's own handling.
#include "gui/3DControl.h"

class CNpc;

class CNpcControl : public C3DControl {
 public:
  explicit CNpcControl(CNpc* npc) : m_pNpc(npc) {}

  D3DXVECTOR3 GetPosition() override;
  bool IsActive() override;
  bool HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override;
  void OnClick() override;
  void OnEnter() override;
  void OnLeave() override;
  CNpc* GetNpc() const { return m_pNpc; }

 private:
  CNpc* m_pNpc;
};
