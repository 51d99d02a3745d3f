#include "tactic/Arrow.h"

#include "mesh/BaseMeshObject3D.h"
#include "mesh/MatrixMeshSubObject.h"
#include "mesh/ParticleSystem.h"

Arrow::Arrow(CBaseMeshObject3D* shotMesh, int /*partIndex*/, int /*releaseFrame*/, CTacticCreature* shooter,
             const std::string& /*trailFile*/)
    : CRenderObject3D("Arrow"), m_pShooter(shooter), m_pShotMesh(shotMesh) {
  D3DXMatrixIdentity(&m_mReleasePose);
  D3DXMatrixIdentity(&m_mFlight);
}

Arrow::~Arrow() noexcept(false) = default;

void Arrow::Launch(CTacticCreature* target) { LaunchTo(GetTargetPoint(target)); }

void Arrow::LaunchTo(const D3DXVECTOR3& /*end*/) {}

int Arrow::GetFlightSteps() const { return static_cast<int>(m_Arc.GetDuration() / m_fStep); }

void Arrow::Update(float elapsedMs) { CRenderObject3D::Update(elapsedMs); }

void Arrow::Render() {}

void Arrow::EmitTrail(float /*spanMs*/) {}

void Arrow::GetShooterWorld(D3DXMATRIX& out) { D3DXMatrixIdentity(&out); }

int Arrow::GetShooterLod() { return 0; }

int Arrow::GetShooterFrame() { return 0; }

D3DXVECTOR3 Arrow::GetTargetPoint(CTacticCreature* /*target*/) { return D3DXVECTOR3(0, 0, 0); }
