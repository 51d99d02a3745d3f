#include "screens/ViewerInfo.h"

#include "render/RenderString.h"

namespace NGdlViewerScene {

CViewerInfo::CViewerInfo(CBaseMeshObject3D* model) : m_pModel(model) {}

CViewerInfo::~CViewerInfo() noexcept(false) = default;

void CViewerInfo::Update(float /*elapsedMs*/) {}

void CViewerInfo::ToggleVisible() { m_bVisible = !m_bVisible; }

}  // namespace NGdlViewerScene
