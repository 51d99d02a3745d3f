#include "world/Castle.h"

#include "render/Texture.h"

namespace {

constexpr int CASTLE_LOAD_FLAGS = 1;

void PlaceCastleModel(CMeshObject3D& model, const ST_CFG_POS& pos, float yaw) {
  CRenderObject3D::ST_PLACEMENT placement;
  placement.m_fX = pos.m_fX;
  placement.m_fY = pos.m_fY;
  placement.m_fZ = pos.m_fZ;
  placement.m_bOnGround = pos.m_bNoHeight ? 1 : 0;
  model.SetPlacement(placement);
  model.m_vRotation.y = yaw;
  model.m_bRotationDirty = true;
  model.UpdateTransform();
}

}  // namespace

CCastle::CCastle(const ST_CFG_CASTLE& record)
    : CMeshObject3D(record.m_sFirstText, record.m_sTexts[0], CASTLE_LOAD_FLAGS),
      m_pSecond(std::make_unique<CMeshObject3D>(record.m_sTexts[1], record.m_sSecondTexts[0], CASTLE_LOAD_FLAGS)) {
  PlaceCastleModel(*this, record.m_FirstPos, record.m_fFirstValue);
  PlaceCastleModel(*m_pSecond, record.m_SecondPos, record.m_fSecondValue);
  if (!TextureOf(record).empty()) m_pSecond->LoadTexture(TextureOf(record), 0);
}

CCastle::~CCastle() noexcept(false) = default;

void CCastle::Update(float elapsedMs) {
  CMeshObject3D::Update(elapsedMs);
  m_pSecond->Update(elapsedMs);
}

void CCastle::Render() {
  CMeshObject3D::Render();
  m_pSecond->Render();
}
