// CWorldLevel: construction, initialisation, teardown, the callback table, the Lua class and
// globals. (Being built: the bodies come with the world level's scene.)
#include "world/WorldLevel.h"

CWorldLevel::CWorldLevel() {
  s_pEngineLevel = this;
  s_pCurrent = this;
  m_bEngineLevel = true;
}

CWorldLevel::CWorldLevel(nScript::TableGet& /*args*/) {}

CWorldLevel::~CWorldLevel() noexcept(false) {
  if (s_pEngineLevel == this) s_pEngineLevel = nullptr;
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

void CWorldLevel::Push() {}
void CWorldLevel::Init(std::string /*heroTypeName*/, const std::string& /*saveName*/) {}
void CWorldLevel::StaticInit(E_HERO_TYPE heroType) { m_eHeroType = heroType; }
bool CWorldLevel::PickContinentPoint(D3DXVECTOR3& /*out*/) { return false; }
int CWorldLevel::OnCallBack(int /*index*/, void* /*argument*/) { return 0; }
void CWorldLevel::Activate(CScene* previousScene) { CScene::Activate(previousScene); }
void CWorldLevel::ReleaseSubScene() { CScene::ReleaseSubScene(); }
bool CWorldLevel::MsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
