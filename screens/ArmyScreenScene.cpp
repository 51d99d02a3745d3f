#include "screens/ArmyScreenScene.h"

CArmyScreenScene::CArmyScreenScene() : CCodeScene("ArmyScreen") {}
CArmyScreenScene::~CArmyScreenScene() noexcept(false) = default;
void CArmyScreenScene::Build() {}
void CArmyScreenScene::Activate(CScene* previous) { CScene::Activate(previous); }
CScene* CArmyScreenScene::GetNextScene() { return m_pPrevScene; }
void CArmyScreenScene::OnCallBack(const std::string&, int) {}
void CArmyScreenScene::SelectPlace(std::uint8_t) {}
int CArmyScreenScene::GetHeroPlace() const { return 0; }
bool CArmyScreenScene::IsPlaceAccessible(int) const { return false; }
int CArmyScreenScene::ClampRank(int rank) { return rank; }
const char* CArmyScreenScene::GetRankName(int) { return ""; }
std::uint16_t CArmyScreenScene::GetAccessMask(int) { return 0; }
int CArmyScreenScene::GetHeroPlaceOfRank(int) { return 0; }
int CArmyScreenScene::GetCurrentRank() { return 0; }
D3DXVECTOR2 CArmyScreenScene::GetPlaceTablePosition(int) { return D3DXVECTOR2(0.0f, 0.0f); }
void CArmyScreenScene::OnPlaceClick(const std::string&) {}
void CArmyScreenScene::OnControlEnter(const std::string&) {}
void CArmyScreenScene::SetDefaultCursor(const std::string&) {}
void CArmyScreenScene::SetExitCursor(const std::string&) {}
void CArmyScreenScene::OnClose(const std::string&) {}
int CArmyScreenScene::FindCallback(void (CArmyScreenScene::*)(const std::string&)) { return -1; }
CMaskRegion* CArmyScreenScene::GetPlaceRegion(int) const { return nullptr; }
void CArmyScreenScene::ShowCursor(CCursorTexture*) {}
void CArmyScreenScene::DeleteRankPictures() {}
CMeshObject2DRes* CArmyScreenScene::AddRankPicture(const std::string&, float, float, CTexture*&) { return nullptr; }
