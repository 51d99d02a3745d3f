#pragma once
// The "!" over the heads of the people who have something to say: one camera-facing quad,
// 3 units wide and 3 high, drawn with the changeable effect "ObjectsNoDiffuse" and the
// texture "!npc" above the NPC that asks for it (CNpc::Render). Made and deleted by the
// world level; Instance is null without one.
#include "core/Singleton.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CNpc;

class SignOnNPC : public CRenderObject, public Singleton<SignOnNPC> {
 public:
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX1;
  static constexpr UINT STRIDE = 20;
  // Over the head: twice the figure's height (CNpc::GetHeight, in the figure's own units; the
  // figures are drawn twice their size) plus this.
  static constexpr float HEAD_GAP = 0.5f;

  // Loads the effect and the texture and fills the quad (a device failure throws).
  SignOnNPC();
  // The world level's creator: the instance, or null when it cannot be made (no device,
  // no effect); the level then draws no signs.
  static SignOnNPC* Create();
  // Deletes the instance when there is one.
  static void Release();
  ~SignOnNPC() noexcept(false) override;

  // The billboard: the camera's turn without its place.
  void Update(float elapsedMs) override;
  void Render() override {}
  void RenderOver(CNpc* npc);

  // The sign's world matrix over a figure of that height standing at that place.
  static D3DXMATRIX SignWorld(const D3DXMATRIX& billboard, const D3DXVECTOR3& npcPosition, float npcHeight);
  const D3DXMATRIX& GetBillboard() const { return m_mBillboard; }

 private:
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  D3DXMATRIX m_mBillboard;
};
