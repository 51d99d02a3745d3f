#include "screens/SpellIcon.h"

#include <algorithm>

#include "platform/D3D9Device.h"
#include "render/Effect.h"
#include "render/Texture.h"

CSpellIcon::CSpellIcon(CCallBackObject* owner, const std::string& iconVideo, const std::string& glowVideo)
    : CMeshObject2DRes("SpellIcon"), CMaskRegion(owner) {
  LoadEffect("SpellIcon", true);
  m_pIconVideo = std::make_unique<CTexture>(iconVideo, 1);
  m_pGlowVideo = std::make_unique<CTexture>(glowVideo, 1);
  // The videos are bound to the effect when the icon is first drawn (BindVideos): binding
  // decodes a frame, and most icons of a book stand on pages never shown.
  SetTexture(m_pIconVideo.get());
  SetSize(0.0f, 0.0f);
  m_bGlow = false;
  m_nTargetFrame = LastFrame();
  HoldAt(m_nTargetFrame);
}

CSpellIcon::~CSpellIcon() noexcept(false) { SetTexture(nullptr); }

int CSpellIcon::LastFrame() const { return std::max(0, static_cast<int>(m_pIconVideo->GetFrameCount()) - 1); }

void CSpellIcon::HoldAt(int frame) {
  for (CTexture* video : {m_pIconVideo.get(), m_pGlowVideo.get()}) {
    video->PlayFrames(frame, frame);
    video->m_bChanged = true;
  }
}

void CSpellIcon::Update(float elapsedMs) { CMeshObject2DRes::Update(elapsedMs); }

void CSpellIcon::FixedUpdate() {
  if (m_pIconVideo->GetCurrentFrame() == m_nTargetFrame) HoldAt(m_nTargetFrame);
}

void CSpellIcon::OnClick() {
  m_bGlow = true;
  m_nTargetFrame = std::max(0, LastFrame() - 1);
  HoldAt(m_nTargetFrame);
  m_pIconVideo->PlayFrames(0, m_nTargetFrame);
  m_pGlowVideo->PlayFrames(0, m_nTargetFrame);
  if (GetEffect() != nullptr) GetEffect()->RebindChangedTextures();
  CMaskRegion::OnClick();
}

void CSpellIcon::SetGlow(bool on) {
  m_bGlow = on;
  m_nTargetFrame = on ? std::max(0, LastFrame() - 1) : LastFrame();
  HoldAt(m_nTargetFrame);
}

void CSpellIcon::SetSlot(int slot) {
  m_nSlot = slot;
  CMaskRegion::m_sName = "icon" + std::to_string(slot);
}

void CSpellIcon::BindVideos() {
  if (m_bBound || GetEffect() == nullptr) return;
  m_bBound = true;
  GetEffect()->SetTexture("tIcon", m_pIconVideo.get());
  GetEffect()->SetTexture("tGlow", m_pGlowVideo.get());
}

void CSpellIcon::Render() {
  if (!m_bVisible || GetEffect() == nullptr || g_pD3DDevice == nullptr) return;
  SetWorldTransform();
  CEffect* effect = GetEffect();
  BindVideos();
  effect->RebindChangedTextures();
  g_pD3DDevice->SetFVF(m_pQuad->m_dwFVF);
  g_pD3DDevice->SetStreamSource(0, m_pQuad->m_pVertexBuffer, 0, CUnitQuad::STRIDE);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  // The second pass adds the glow: only the selected icon draws it.
  const UINT drawn = m_bGlow ? passes : std::min<UINT>(passes, 1);
  for (UINT pass = 0; pass < drawn; ++pass) {
    effect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->EndPass();
  }
  effect->End();
}
