#include "screens/ViewerMesh.h"

#include <cmath>

#include "mesh/BaseMeshObject3D.h"
#include "mesh/LGDLObject.h"
#include "mesh/MeshObject3D.h"
#include "mesh/SkinMeshObject.h"

namespace {

constexpr float RADIANS_PER_DEGREE = 0.0174533f;

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

CViewerMesh::CViewerMesh() = default;

CViewerMesh::~CViewerMesh() noexcept(false) { m_pModel.reset(); }

E_VIEWER_MODEL_KIND CViewerMesh::KindOfPath(const std::string& path, std::string* stem) {
  const std::size_t dot = path.rfind('.');
  if (stem != nullptr) *stem = dot == std::string::npos ? path : path.substr(0, dot);
  if (dot == std::string::npos) return VMK_GDL;  // "noext": a plain model
  const std::string extension = path.substr(dot + 1);
  // The tests run in this order and with the case as written: ".GDL" is of no known kind.
  if (BeginsWith(extension, "gdl")) return VMK_GDL;
  if (BeginsWith(extension, "lgdl")) return VMK_LGDL;
  if (BeginsWith(extension, "ska")) return VMK_SKINNED;
  return VMK_NONE;
}

void CViewerMesh::Load(const std::string& path, const std::string& effectName, int loadFlags) {
  m_pModel.reset();
  m_pTrack = nullptr;
  m_nTrackLength = 0;
  m_nLastFrame = 0;
  std::string stem;
  switch (KindOfPath(path, &stem)) {
    case VMK_GDL:
      m_pModel = std::make_unique<CMeshObject3D>(stem, effectName, loadFlags);
      break;
    case VMK_LGDL:
      m_pModel = std::make_unique<CLGDLObject>(stem, loadFlags);
      break;
    case VMK_SKINNED:
      m_pModel = std::make_unique<SkinMeshObject>(path, effectName);
      break;
    case VMK_NONE:
      return;
  }
  m_pTrack = m_pModel->GetTrackPoints();
  m_nTrackLength = m_pTrack != nullptr ? m_pModel->GetTrackLength() : 0;
}

void CViewerMesh::Update(float elapsedMs) {
  if (m_pModel) m_pModel->Update(elapsedMs);
  CRenderObject::Update(elapsedMs);
}

void CViewerMesh::Render() {
  if (m_pModel) m_pModel->Render();
}

void CViewerMesh::MoveAlongTrack(int frame) {
  // The track holds the root's position per frame; the step into the frame is turned by the
  // model's yaw (a step along the model's x goes to (cos yaw, -sin yaw)).
  const D3DXVECTOR3 step = m_pTrack[frame] - m_pTrack[frame - 1];
  const float yaw = m_pModel->m_vRotation.y * RADIANS_PER_DEGREE;
  const float c = std::cos(yaw);
  const float s = std::sin(yaw);
  D3DXVECTOR3 position = m_pModel->m_vPosition;
  position.x += c * step.x + s * step.z;
  position.z += c * step.z - s * step.x;
  m_pModel->SetPosition(position);  // the previous position keeps the old values
}

void CViewerMesh::FixedUpdate() {
  if (!m_pModel) return;
  const int frame = m_pModel->m_nCurrentFrame;
  // A track shorter than the model's frames moves nothing where its points are missing.
  if (frame != 0 && frame != m_nLastFrame && m_pTrack != nullptr && frame < m_nTrackLength) MoveAlongTrack(frame);
  m_nLastFrame = frame;
}

void CViewerMesh::StepTrack() {
  if (!m_pModel) return;
  const int frame = m_pModel->m_nCurrentFrame;
  if (frame == 0) {
    m_pModel->SetPosition(D3DXVECTOR3(0, 0, 0));
  } else if (frame != m_nLastFrame && m_pTrack != nullptr && frame < m_nTrackLength) {
    MoveAlongTrack(frame);
  }
  m_nLastFrame = frame;
}

void CViewerMesh::SetFrame(int frame) {
  if (!m_pModel) return;
  m_pModel->m_nCurrentFrame = frame;
  m_nLastFrame = frame;
}

void CViewerMesh::StepFrame(int delta) {
  if (!m_pModel) return;
  m_pModel->AdvanceFrame(delta);
  StepTrack();
}
