#include "render/RenderString.h"

#include "core/Config.h"
#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/TextBuffers.h"
#include "render/TextFont.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "render/VirtualScreen.h"

CRenderString::CRenderString() {
  m_vSize = D3DXVECTOR2(0, 0);
  m_bSizeDirty = true;
  m_bPositionDirty = true;
}

CRenderString::CRenderString(float x, float y, float size, const std::string& text, const std::string& fontName,
                             char align, int mode, const std::string& textureName, float alpha, bool countAllLines,
                             bool selfDrawn)
    : CRenderString() {
  try {
    Set(x, y, size, text, fontName, align, mode, textureName, alpha, countAllLines, selfDrawn);
  } catch (...) {
    LetGo();
    throw;
  }
}

CRenderString::CRenderString(nScript::Table& richText) : CRenderString() {
  try {
    SetRichText(richText);
  } catch (...) {
    LetGo();
    throw;
  }
}

CRenderString::~CRenderString() noexcept(false) { LetGo(); }

void CRenderString::LetGo() {
  DetachFromFont();
  SetFontPointer(nullptr);
  delete m_pOwnTexture;
  m_pOwnTexture = nullptr;
}

CTextFont* CRenderString::RequireFont() const {
  if (m_pFont == nullptr) throw CGameException("Font not set", nullptr, 0);
  return m_pFont;
}

void CRenderString::Set(float x, float y, float size, const std::string& text, const std::string& fontName,
                        char align, int mode, const std::string& textureName, float alpha, bool countAllLines,
                        bool selfDrawn) {
  m_nMode = mode;
  m_bSelfDrawn = selfDrawn;
  m_cAlign = align;
  DetachFromFont();
  CTextManager* manager = CTextManager::GetCurrent();
  if (manager == nullptr) THROW_GAME_EXCEPTION("No current text manager for the font '" + fontName + "'");
  SetFontPointer(manager->GetFont(fontName));
  m_sText = text;
  m_pFont->BuildString(this, countAllLines, !selfDrawn);
  SetPosition(x, y);
  SetSize(size, size);
  SetAlpha(alpha);
  SetTexture(textureName);
}

void CRenderString::SetText(const std::string& text, bool countAllLines) {
  CTextFont* font = RequireFont();
  font->DetachString(this);
  m_sText = text;
  font->BuildString(this, countAllLines, !m_bSelfDrawn);
  m_bPositionDirty = true;
}

void CRenderString::SetFont(const std::string& name) {
  DetachFromFont();
  CTextManager* manager = CTextManager::GetCurrent();
  if (manager == nullptr) THROW_GAME_EXCEPTION("No current text manager for the font '" + name + "'");
  SetFontPointer(manager->GetFont(name));
}

void CRenderString::SetTexture(const std::string& name) {
  CTexture* texture = name.empty() ? nullptr : new CTexture(name, 1);
  delete m_pOwnTexture;
  m_pOwnTexture = texture;
}

std::string CRenderString::GetTextureName() const { return m_pOwnTexture != nullptr ? m_pOwnTexture->GetName() : ""; }

std::string CRenderString::GetFontName() const { return RequireFont()->GetName(); }

float CRenderString::GetCharWidth(unsigned char code) const { return RequireFont()->GetCharWidth(code) * m_vSize.x; }

int CRenderString::WordWrap(std::string& text, float maxWidth) const {
  return RequireFont()->WordWrap(text, m_vSize.y, maxWidth);
}

bool CRenderString::HitTest(const D3DXVECTOR2& point) const {
  float px = point.x, py = point.y;
  if (m_nMode == 1) {
    if (g_fScreenWidth > 0.0f) px /= g_fScreenWidth / VIRTUAL_SCREEN_WIDTH;
    if (g_fScreenHeight > 0.0f) py /= g_fScreenHeight / VIRTUAL_SCREEN_HEIGHT;
  }
  const float dx = px - m_vPosition.x, dy = py - (m_vPosition.y - m_vSize.y);
  return dx >= 0.0f && dx < m_fWidth * m_vSize.x && dy >= 0.0f && dy < m_vSize.y * static_cast<float>(m_nLines);
}

void CRenderString::DetachFromFont() {
  if (m_pFont != nullptr) m_pFont->DetachString(this);
  ReturnFragments();
}

void CRenderString::ReturnFragments() {
  while (!m_Fragments.IsEmpty()) {
    const ST_T_FRAGMENT fragment = m_Fragments.Pop();
    if (CTextBuffers::Exists()) CTextBuffers::PushChunk(fragment);
  }
}

void CRenderString::SetFontPointer(CTextFont* font) {
  if (m_pFont == font) return;
  if (m_pFont != nullptr) m_pFont->RemoveUser(this);
  m_pFont = font;
  if (m_pFont != nullptr) m_pFont->AddUser(this);
}

void CRenderString::UpdateTransform() {
  CRenderObject2D::UpdateTransform();
  if (m_bAlphaDirty) {
    m_dwColor = static_cast<DWORD>(TruncateToInt(m_fAlpha * 255.0f) & 0xFF) << 24;
    m_bAlphaDirty = false;
  }
}

void CRenderString::ApplySize() {
  D3DXMatrixScaling(&m_mScale, m_vSize.x, m_vSize.y, 1.0f);
  const float cx = m_fWidth * m_vSize.x * 0.5f, cy = m_fHeight * m_vSize.y * 0.5f;
  D3DXMatrixTranslation(&m_mCenterOffset, -cx, -cy, 0.0f);
  D3DXMatrixTranslation(&m_mBackOffset, cx, cy, 0.0f);
  m_bSizeDirty = false;
  m_bTransformChanged = true;
}

void CRenderString::ApplyPosition() {
  const float width = m_fWidth * m_vSize.x;
  float x = m_vPosition.x - 0.5f;
  if (m_cAlign == '>') x -= width;
  if (m_cAlign == '|') x -= width * 0.5f;
  D3DXMatrixTranslation(&m_mTranslation, x, m_vPosition.y - m_fHeight * m_vSize.y - 0.5f, 0.0f);
  m_bPositionDirty = false;
  m_bTransformChanged = true;
}

void CRenderString::SetSizeCentered(float w, float h) {
  Move((w - m_vSize.x) * m_fWidth * -0.5f, (h - m_vSize.y) * m_fHeight * -0.5f);
  SetSize(w, h);
}
void CRenderString::SetSizeCenteredV(const D3DXVECTOR2& s) {
  MoveV(D3DXVECTOR2((s.x - m_vSize.x) * m_fWidth * -0.5f, (s.y - m_vSize.y) * m_fHeight * -0.5f));
  SetSizeV(s);
}
void CRenderString::SetWidthCentered(float w) {
  MoveX((w - m_vSize.x) * m_fWidth * -0.5f);
  SetWidth(w);
}
void CRenderString::SetHeightCentered(float h) {
  MoveY((h - m_vSize.y) * m_fHeight * -0.5f);
  SetHeight(h);
}
void CRenderString::GrowCentered(float dw, float dh) {
  Move(dw * m_fWidth * -0.5f, dh * m_fHeight * -0.5f);
  Grow(dw, dh);
}
void CRenderString::GrowCenteredV(const D3DXVECTOR2& d) {
  MoveV(D3DXVECTOR2(d.x * m_fWidth * -0.5f, d.y * m_fHeight * -0.5f));
  GrowV(d);
}
void CRenderString::GrowWidthCentered(float dw) {
  MoveX(dw * m_fWidth * -0.5f);
  GrowWidth(dw);
}
void CRenderString::GrowHeightCentered(float dh) {
  MoveY(dh * m_fHeight * -0.5f);
  GrowHeight(dh);
}

void CRenderString::ApplyCameraMode() {
  if (m_nMode == 2)
    s_pCamera->Apply2DRes();
  else
    s_pCamera->Apply2D();
}

void CRenderString::DrawFragments() {
  ApplyCameraMode();
  g_pD3DDevice->SetTexture(1, m_pOwnTexture != nullptr ? m_pOwnTexture->GetD3DBaseTexture() : nullptr);
  g_pD3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwColor);
  for (const ST_T_FRAGMENT& fragment : m_Fragments) {
    if (fragment.m_nPrimitiveCount == 0) continue;
    g_pD3DDevice->SetIndices(CTextBuffers::GetIndexBuffer());
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(fragment.m_nFirstVertex), 0,
                                       fragment.m_nVertexCount, 0, fragment.m_nPrimitiveCount);
  }
}

void CRenderString::Render() {
  if (!m_bSelfDrawn || !IsDrawable() || m_pFont == nullptr || g_pD3DDevice == nullptr) return;
  CTextManager* manager = CTextManager::GetCurrent();
  CEffect* effect = m_pEffect != nullptr ? m_pEffect : manager != nullptr ? manager->GetEffect() : nullptr;
  if (effect == nullptr) return;
  ApplyCameraMode();
  g_pD3DDevice->SetStreamSource(0, CTextBuffers::GetVertexBuffer(), 0, CTextBuffers::VERTEX_BYTES);
  g_pD3DDevice->SetFVF(CTextBuffers::FVF);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    g_pD3DDevice->SetTexture(0, m_pFont->GetTexture()->GetD3DBaseTexture());
    DrawFragments();
    effect->EndPass();
  }
  effect->End();
}
