#include "gui/DXUTDialogResourceManager.h"

struct CDXUTDialogResourceManager::ST_TEXT_ENTRY {};

CDXUTDialogResourceManager::CDXUTDialogResourceManager() : m_pPrevious(s_pCurrent) { s_pCurrent = this; }

CDXUTDialogResourceManager::~CDXUTDialogResourceManager() {
  OnDestroyDevice();
  if (s_pCurrent == this) s_pCurrent = m_pPrevious;
}

HRESULT CDXUTDialogResourceManager::OnCreateDevice(IDirect3DDevice9* device) {
  m_pDevice = device;
  return 0;
}
HRESULT CDXUTDialogResourceManager::OnResetDevice() { return 0; }
void CDXUTDialogResourceManager::OnLostDevice() {}
void CDXUTDialogResourceManager::OnDestroyDevice() {
  m_bReady = false;
  m_pDevice = nullptr;
}
void CDXUTDialogResourceManager::DrawRect(const RECT&, D3DCOLOR, D3DCOLOR, D3DCOLOR, D3DCOLOR) {}
void CDXUTDialogResourceManager::DrawSkin(const RECT&, const RECT&, D3DCOLOR) {}
void CDXUTDialogResourceManager::DrawText(const std::string&, const RECT&, D3DCOLOR, E_DXUT_TEXT_ALIGN) {}
int CDXUTDialogResourceManager::GetTextWidth(const std::string& cp1251) const {
  return static_cast<int>(cp1251.size()) * 8;
}
void CDXUTDialogResourceManager::EndFrame() { ++m_nFrame; }
CRenderString* CDXUTDialogResourceManager::TextFor(const std::string&) { return nullptr; }
