#include "tactic/MoveAttackCircle.h"

#include <algorithm>

#include "render/Effect.h"
#include "render/GroundPlane.h"
#include "render/Texture.h"
#include "tactic/GexView.h"

namespace {

constexpr int MARK_POINTS = 4;

// The texture an effect's string parameter names, or none when the string is missing or empty.
CTexture* LoadNamedPicture(CEffect* effect, const char* parameter) {
  if (effect == nullptr) return nullptr;
  const char* name = nullptr;
  effect->GetString(parameter, &name);
  if (name == nullptr || *name == '\0') return nullptr;
  return new CTexture(name, 0);
}

}  // namespace

CMoveAttackCircle::CMoveAttackCircle() = default;

CMoveAttackCircle::~CMoveAttackCircle() noexcept(false) {
  m_Marks.clear();
  ReleasePictures();
}

void CMoveAttackCircle::ReleasePictures() {
  delete m_pMovePicture;
  m_pMovePicture = nullptr;
  delete m_pAttackPicture;
  m_pAttackPicture = nullptr;
  m_pCurrent = nullptr;
}

void CMoveAttackCircle::SetMarks() {
  // A new battle: the marks and pictures of the last one go first.
  m_Marks.clear();
  m_nMarks = 0;
  ReleasePictures();

  LoadEffect("glow", false);
  m_pMovePicture = LoadNamedPicture(m_pEffect, "sMove");
  m_pAttackPicture = LoadNamedPicture(m_pEffect, "sAttack");

  const float side = 2.0f * GexView::HEX_APOTHEM;
  m_Marks.reserve(MARKS);
  for (std::size_t i = 0; i < MARKS; ++i) {
    auto mark = std::make_unique<CGroundPlane>();
    mark->CreateGrid("glow", MARK_POINTS, MARK_POINTS, true);
    // The circle plays the picture itself; the shared effect is not stepped by every mark.
    mark->m_bUpdateEffect = false;
    mark->SetScale(D3DXVECTOR3(side, 1.0f, side));
    m_Marks.push_back(std::move(mark));
  }
  m_bShown = false;
  ReleaseEffect();
}

void CMoveAttackCircle::ShowMove(const CSimpleStack<D3DXVECTOR2>& points) { Show(m_pMovePicture, points); }

void CMoveAttackCircle::ShowAttack(const CSimpleStack<D3DXVECTOR2>& points) { Show(m_pAttackPicture, points); }

void CMoveAttackCircle::Show(CTexture* picture, const CSimpleStack<D3DXVECTOR2>& points) {
  m_pCurrent = picture;
  m_bShown = true;
  m_nFrameCounter = 0;
  m_fAccum = 0.0f;
  const unsigned frames = picture != nullptr ? picture->GetFrameCount() : 0;
  if (frames > 0) picture->PlayFrames(0, static_cast<int>(frames) - 1);

  m_nMarks = std::min(points.GetCount(), m_Marks.size());
  for (std::size_t k = 0; k < m_nMarks; ++k) {
    m_Marks[k]->SetTexture(picture);
    m_Marks[k]->SetPositionXZ(points[k].x, points[k].y);
  }
  m_nFrameTotal = PlayLength(frames);
  // One fixed step per picture frame.
  if (picture != nullptr) m_fStep = picture->m_fStep;
}

void CMoveAttackCircle::FixedUpdate() {
  if (!m_bShown) return;
  ++m_nFrameCounter;
  if (m_nFrameCounter >= m_nFrameTotal) m_bShown = false;
}

void CMoveAttackCircle::Update(float elapsedMs) {
  if (!m_bShown) return;
  for (std::size_t k = 0; k < m_nMarks; ++k) m_Marks[k]->Update(elapsedMs);
  CRenderObject::Update(elapsedMs);
}

void CMoveAttackCircle::Render() {
  if (!m_bShown || m_nMarks == 0) return;
  // "glow" also lights models with its first technique; the marks draw with "GlowMark"
  // when the effect has it, and then choose the technique that was chosen before.
  CEffect* effect = m_Marks[0]->GetEffect();
  ID3DXEffect* d3dx = effect != nullptr ? effect->GetD3DXEffect() : nullptr;
  const D3DXHANDLE mark = d3dx != nullptr ? effect->GetTechniqueByName("GlowMark") : nullptr;
  const D3DXHANDLE before = mark != nullptr ? d3dx->GetCurrentTechnique() : nullptr;
  if (mark != nullptr) effect->SetTechnique(mark);
  for (std::size_t k = 0; k < m_nMarks; ++k) m_Marks[k]->Render();
  if (mark != nullptr && before != nullptr) effect->SetTechnique(before);
}
