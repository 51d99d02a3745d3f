// CWorldLevel: the frame, mouse and keys, the walk to a target.
// (Being built: the bodies come with the world level's frame.)
#include "world/WorldLevel.h"

void CWorldLevel::Update(float elapsedMs) { CScene::Update(elapsedMs); }
void CWorldLevel::OnFrame() {}
void CWorldLevel::RunScriptUpdate() {}
void CWorldLevel::CameraKeys() {}
void CWorldLevel::MouseCamera() {}
void CWorldLevel::HandleKeys() {}
void CWorldLevel::MoveCamera() {}
void CWorldLevel::WalkHeroTo(const D3DXVECTOR3& target) { m_vWalkTarget = target; }
void CWorldLevel::StopHeroWalk() { m_bWalking = m_bDialogPending = false; }
void CWorldLevel::OnInfoMessage(AddInfoEventMsg& /*message*/) {}
void CWorldLevel::UpdateMusicState() {}
