// The tactical level: construction, set-up, teardown and the frame (see TacticLevel.h).
#include "tactic/TacticLevel.h"

#include "gui/GUIScene.h"
#include "script/TableGet.h"

CTacticLevel::CTacticLevel() {}

CTacticLevel::CTacticLevel(nScript::TableGet& /*args*/) {}

CTacticLevel::~CTacticLevel() noexcept(false) {}

CTacticLevel* CTacticLevel::Current() { return nullptr; }

void CTacticLevel::StaticInit() {}
void CTacticLevel::Init(const std::list<CUpdateObject*>& /*worldObjects*/) {}
void CTacticLevel::ClearBattle() {}
void CTacticLevel::ShowGlowViewAll(bool /*show*/) {}
float CTacticLevel::GetBattleRadius() const { return m_bCleared ? 0.0f : s_fBattleRadius; }
void CTacticLevel::MakeMarkers() {}
void CTacticLevel::DeleteMarkers() {}
int CTacticLevel::OnCallBack(int /*index*/, void* /*argument*/) { return -1; }
int CTacticLevel::CallBackIndex(const std::string& /*entry*/) { return -1; }
void CTacticLevel::Activate(CScene* previousScene) { CScene::Activate(previousScene); }
void CTacticLevel::Update(float elapsedMs) { CScene::Update(elapsedMs); }
void CTacticLevel::AdvanceProgress(int n) { m_nProgress += n; }
