/*
 * Keeps one font per name, passes updates on to the fonts and draws their strings inside the
 * passes of one effect. A font is made on first request and stays until the manager is deleted.
 * The fonts draw from one shared vertex buffer, so Render binds it once, ahead of the passes.
 */
#include "render/TextManager.h"

#include <memory>

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/TextBuffers.h"
#include "render/TextFont.h"

CTextManager::CTextManager() {
  LoadEffect("text", false);
  m_pCamera = CSingleton<CCamera>::Instance();
}

CTextManager::~CTextManager() noexcept(false) {
  if (s_pCurrent == this) s_pCurrent = nullptr;
  for (auto& [name, font] : m_Fonts) delete font;
  m_Fonts.clear();
}

CTextFont* CTextManager::GetFont(const std::string& name) {
  const auto found = m_Fonts.find(name);
  if (found != m_Fonts.end()) return found->second;
  // The font is built before the map is touched, so a constructor that throws leaves no null entry
  // behind for Update and Render to call.
  auto font = std::make_unique<CTextFont>(name);
  return m_Fonts[name] = font.release();
}

void CTextManager::Update(float /*elapsedMs*/) {
  for (auto& [name, font] : m_Fonts) font->UpdateStrings();
}

void CTextManager::Render() {
  if (m_Fonts.empty() || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  g_pD3DDevice->SetStreamSource(0, CTextBuffers::GetVertexBuffer(), 0, CTextBuffers::VERTEX_BYTES);
  g_pD3DDevice->SetFVF(CTextBuffers::FVF);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    for (auto& [name, font] : m_Fonts) font->RenderStrings();
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}
