#include "world/StandardBorder.h"

#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "render/RenderDevice.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/Texture.h"
#include "script/LuaArrayRecords.h"

namespace {

constexpr int BANNER_LOAD_FLAGS = 5;
constexpr int BANNER_LAST_FRAME = 180;
constexpr float BANNER_LOD_STEP = 10.0f;
constexpr int BANNER_LOD_COUNT = 5;
constexpr float BANNER_HIDDEN_DISTANCE = 800.0f;

}  // namespace

CStandardBorder::CStandardBorder() : CRenderObject3D(std::string()), CShadowObject(true) {
  auto* mesh = new CBaseMeshObject3D("StandardBorder", "Objects", BANNER_LOAD_FLAGS);
  ST_ANIM_RANGE range;
  range.m_sName = "StandardBorder";
  range.m_nFirst = 0;
  range.m_nLast = BANNER_LAST_FRAME;
  m_pAnimation = std::make_unique<CSimpleAnimation>(range, mesh, true);
  m_pAnimation->Reset();
  m_pShadow = CUnitShadow::ForFigure(mesh, this);
  if (const D3DXVECTOR3* box = m_pAnimation->GetBoxCorners()) {
    for (int i = 0; i < 8; ++i) m_vLocalBox[i] = box[i];
  }
}

CStandardBorder::~CStandardBorder() noexcept(false) {
  m_pShadow.reset();
  m_pAnimation.reset();
}

void CStandardBorder::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  m_pAnimation->Update(elapsedMs);
  if (m_pAnimation->IsFinished()) m_pAnimation->Reset();
  m_bVisible = s_pFrustum != nullptr && s_pFrustum->IsBoxVisible(m_vWorldBox);
  if (!m_bVisible || s_pCamera == nullptr) return;
  const D3DXVECTOR3 toEye = s_pCamera->m_vPosition - m_vPosition;
  const float distance = D3DXVec3Length(&toEye);
  if (distance > BANNER_HIDDEN_DISTANCE) {
    m_bVisible = false;
  } else if (distance < BANNER_LOD_STEP * BANNER_LOD_COUNT) {
    m_nLod = static_cast<int>(distance / BANNER_LOD_STEP);
  }
}

void CStandardBorder::Render() {
  if (!m_bVisible) return;
  SetWorldTransform();
  if (CTexture* texture = GetTexture(); texture != nullptr && g_pD3DDevice != nullptr) {
    g_pD3DDevice->SetTexture(0, texture->GetD3DBaseTexture());
  }
  m_pAnimation->DrawMeshPasses(m_nLod);
}

void CStandardBorder::ComposeWorld() {
  CRenderObject3D::ComposeWorld();
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&m_vWorldBox[i], &m_vLocalBox[i], &m_mWorld);
}

void CStandardBorder::RenderShadow() {
  if (m_bVisible && m_pShadow != nullptr) m_pShadow->Render();
}
