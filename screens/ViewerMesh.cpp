#include "screens/ViewerMesh.h"

#include "mesh/BaseMeshObject3D.h"

CViewerMesh::CViewerMesh() = default;

CViewerMesh::~CViewerMesh() noexcept(false) = default;

E_VIEWER_MODEL_KIND CViewerMesh::KindOfPath(const std::string& /*path*/, std::string* /*stem*/) { return VMK_NONE; }

void CViewerMesh::Load(const std::string& /*path*/, const std::string& /*effectName*/, int /*loadFlags*/) {}

void CViewerMesh::Update(float elapsedMs) { CRenderObject::Update(elapsedMs); }

void CViewerMesh::Render() {}

void CViewerMesh::FixedUpdate() {}

void CViewerMesh::StepTrack() {}

void CViewerMesh::StepFrame(int /*delta*/) {}

void CViewerMesh::MoveAlongTrack(int /*frame*/) {}
