/*
 * Keeps an on-screen line with the model's current frame and frame count, which Update rewrites as
 * the numbers change and leaves alone while it is hidden or there is no model.
 */
#include "screens/ViewerInfo.h"

#include <cstdio>

#include "mesh/BaseMeshObject3D.h"
#include "render/RenderString.h"

namespace NGdlViewerScene {

CViewerInfo::CViewerInfo(CBaseMeshObject3D* model)
    : m_pFrameString(std::make_unique<CRenderString>(5.0f, 35.0f, 16.0f, "", "fCenturyGothic", '<', 1,
                                                     "colorWhiteBlue.tga", 1.0f, false, false)),
      m_pModel(model),
      m_nMaxLod(model != nullptr ? model->m_nLodCount - 1 : 0) {}

CViewerInfo::~CViewerInfo() noexcept(false) = default;

void CViewerInfo::Update(float /*elapsedMs*/) {
  if (!m_bVisible || m_pModel == nullptr) return;
  char text[64];
  std::snprintf(text, sizeof text, "Frames = %u(%u)", static_cast<unsigned>(m_pModel->m_nCurrentFrame),
                static_cast<unsigned>(m_pModel->m_nFrameCount));
  // SetText is called only when the line differs, so an unchanged frame costs just a comparison.
  if (m_pFrameString->GetText() != text) m_pFrameString->SetText(text);
}

void CViewerInfo::ToggleVisible() {
  m_bVisible = !m_bVisible;
  m_pFrameString->SetVisible(m_bVisible);
}

}  // namespace NGdlViewerScene
