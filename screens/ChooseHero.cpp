#include "screens/ChooseHero.h"

#include "mesh/SimpleAnimation.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "screens/ChooseAnim.h"

namespace {

// The turn of one request and the steps it takes.
constexpr float kTurnDegrees = 120.0f;
constexpr unsigned kTurnSteps = 60;
// The level of detail of the shadow pass: the coarsest the model has.
constexpr int kShadowLod = 10;

// The clip list of a model ("Active" or "Inactive"); a missing list makes a figure without clips.
nScript::Table ModelTable(const nScript::Table& hero, const char* key) {
  if (hero.IsEmpty() || hero.GetType(key) != LUA_TTABLE) return nScript::Table(nScript::Table::ECreate::New);
  return hero.GetTable(key);
}

}  // namespace

ChooseHero::ChooseHero(const nScript::Table& description, const std::string& className, CEffect* figureEffect,
                       const std::string& unitShadowEffect, const std::string& shadowEffect)
    : CRenderObject3D(std::string(), nullptr, nullptr), m_pFigureEffect(figureEffect) {
  const nScript::Table hero = description.GetType(className.c_str()) == LUA_TTABLE
                                  ? description.GetTable(className.c_str())
                                  : nScript::Table();
  const float addAngle = description.GetNumber("addAngle", 0.0f);
  m_pActive = new ChooseAnim(ModelTable(hero, "Active"), figureEffect, unitShadowEffect, shadowEffect, addAngle);
  m_pInactive = new ChooseAnim(ModelTable(hero, "Inactive"), figureEffect, unitShadowEffect, shadowEffect, addAngle);
  if (!unitShadowEffect.empty() && EffectManager::Instance() != nullptr)
    m_pShadowPassEffect = EffectManager::Instance()->GetShared(unitShadowEffect);
  m_bSelected = false;
  m_fStep = STEP_MS;
}

ChooseHero::~ChooseHero() noexcept(false) {
  if (m_pShadowPassEffect != nullptr) m_pShadowPassEffect->Release();
  m_pShadowPassEffect = nullptr;
  m_pActive.Release();
  m_pInactive.Release();
}

void ChooseHero::Rotate(bool right) {
  if (m_bTurning) return;
  RotateTo(m_vRotation.y + (right ? kTurnDegrees : -kTurnDegrees), kTurnSteps);
}

void ChooseHero::Select() {
  if (!m_bTurning) m_bSelected = true;
}

void ChooseHero::Deselect() {
  if (!m_bTurning) m_bSelected = false;
}

void ChooseHero::Update(float elapsedMs) {
  if (m_bTurning) {
    CRenderObject3D::Update(elapsedMs);
    if (!m_bTurning) {
      m_pActive->RestartCurrent();
      m_pInactive->RestartCurrent();
    }
  } else {
    CRenderObject3D::Update(elapsedMs);
  }
  m_pActive->Update(elapsedMs);
  m_pInactive->Update(elapsedMs);
}

ChooseAnim* ChooseHero::GetShownModel() const {
  return m_bSelected && !m_bTurning ? m_pActive.Get() : m_pInactive.Get();
}

void ChooseHero::Render() {
  SetWorldTransform();
  GetShownModel()->Render();
}

// The model's clips carry the effects their materials name, so the shadow pass runs the
// shadow-pass effect's passes itself and draws the clip's geometry inside them.
void ChooseHero::RenderShadow() {
  SetWorldTransform();
  ChooseAnim* model = GetShownModel();
  CSimpleAnimation* clip = model->GetCurrent();
  if (m_pShadowPassEffect == nullptr || clip == nullptr) return;
  model->SetEffect(m_pShadowPassEffect);
  model->SetWorldTransform();
  clip->SetEffect(m_pShadowPassEffect);
  UINT passes = 0;
  m_pShadowPassEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pShadowPassEffect->BeginPass(pass);
    clip->DrawMeshGeometry(kShadowLod);
    m_pShadowPassEffect->EndPass();
  }
  m_pShadowPassEffect->End();
  clip->SetEffect(m_pFigureEffect);
}

void ChooseHero::OnLostDevice() {
  m_pActive->OnLostDevice();
  m_pInactive->OnLostDevice();
}

void ChooseHero::OnResetDevice() {
  m_pActive->OnResetDevice();
  m_pInactive->OnResetDevice();
}

void ChooseHero::ApplyRotation() {
  CRenderObject3D::ApplyRotation();
  for (ChooseAnim* model : {m_pActive.Get(), m_pInactive.Get()}) {
    model->m_vRotation = m_vRotation;
    model->m_bRotationDirty = true;
  }
}

void ChooseHero::ApplyPosition() {
  CRenderObject3D::ApplyPosition();
  for (ChooseAnim* model : {m_pActive.Get(), m_pInactive.Get()}) model->SetPosition(m_vPosition);
}
