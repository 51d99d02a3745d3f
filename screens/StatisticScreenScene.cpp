#include "screens/StatisticScreenScene.h"

CStatisticScreenScene::CStatisticScreenScene() : CCodeScene("StatisticScreen") {}
CStatisticScreenScene::~CStatisticScreenScene() noexcept(false) = default;
void CStatisticScreenScene::Build() {}
void CStatisticScreenScene::Activate(CScene* previous) { CScene::Activate(previous); }
CScene* CStatisticScreenScene::GetNextScene() { return m_pPrevScene; }
void CStatisticScreenScene::OnCallBack(const std::string&, int) {}
void CStatisticScreenScene::OnFrame() {}
int CStatisticScreenScene::FindCallback(void (CStatisticScreenScene::*)(const std::string&)) { return -1; }
