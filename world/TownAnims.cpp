#include "world/TownAnims.h"

#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "sound/UnitSoundManager.h"

TownAnims::TownAnims(const nScript::Table& clips, CEffect* effect, bool shadowOnGround,
                     const std::string& shadowPassEffect)
    : ScriptableRenderObject3D(std::string(), nullptr, nullptr), CShadowObject(true) {
  SetEffect(effect);
  const std::string effectName = effect != nullptr ? effect->GetName() : std::string();
  m_pClips = std::make_unique<StackAnim>(clips, effectName, &m_pCurrent, std::string());
  m_pClips->Next(true);
  m_pShadow = new CUnitShadow(&m_pCurrent, this, shadowOnGround, shadowPassEffect);
  m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_bScaleDirty = true;
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->AddUnit(this, false, false);
}

TownAnims::~TownAnims() noexcept(false) {
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->RemoveUnit(this);
  SetEffect(nullptr);  // not owned
  m_pShadow.Release();
  m_pCurrent = nullptr;
  m_pClips.reset();
}

void TownAnims::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  m_fLastProgress = GetAnimProgress();
  m_pClips->Update();
  if (m_pCurrent != nullptr) m_pCurrent->FixedUpdate();
}

void TownAnims::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  if (m_pShadow) m_pShadow->Update(elapsedMs);
}

bool TownAnims::IsNearCamera() const {
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return true;
  const D3DXVECTOR3 d = m_vPosition - camera->m_vPosition;
  return D3DXVec3LengthSq(&d) < DRAW_DISTANCE_SQ;
}

void TownAnims::Render() {
  if (m_pCurrent == nullptr || !IsNearCamera()) return;
  SetWorldTransform();
  m_pCurrent->DrawMeshPasses(0);
}

void TownAnims::RenderReflection() {
  if (m_pCurrent == nullptr || !IsNearCamera()) return;
  SetWorldTransform();
  m_pCurrent->DrawMeshPasses(REFLECTION_LOD);
}

void TownAnims::RenderShadow() {
  if (m_pShadow && m_pCurrent != nullptr) m_pShadow->Render();
}

void TownAnims::OnLostDevice() {
  if (m_pShadow) m_pShadow->OnLostDevice();
}

void TownAnims::OnResetDevice() {
  if (m_pShadow) m_pShadow->OnResetDevice();
}

float TownAnims::GetAnimProgress() {
  if (m_pCurrent == nullptr) return 0.0f;
  const int frames = m_pCurrent->GetMeshFrameCount();
  return frames > 0 ? static_cast<float>(m_pCurrent->GetMesh()->m_nCurrentFrame) / static_cast<float>(frames) : 0.0f;
}

float TownAnims::GetAnimDuration() {
  return m_pCurrent != nullptr ? m_pCurrent->GetFrameTime() * static_cast<float>(m_pCurrent->GetMeshFrameCount())
                               : 0.0f;
}

const std::string& TownAnims::GetAnimName() {
  return m_pCurrent != nullptr ? m_pCurrent->GetName() : CRenderObject3D::GetAnimName();
}

float TownAnims::GetAnimFrameTime() { return m_pCurrent != nullptr ? m_pCurrent->GetFrameTime() : 0.0f; }
