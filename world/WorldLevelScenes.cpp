// CWorldLevel: leaving the level for a screen or the battle, and coming back.
// (Being built: the bodies come with the world level's scene changes.)
#include "world/WorldLevel.h"

void CWorldLevel::OnOpenSpellBook() {}
void CWorldLevel::OnNotes() {}
void CWorldLevel::OnArmyIcon() {}
void CWorldLevel::OnInventoryIcon() {}
void CWorldLevel::OnMapIcon() {}
void CWorldLevel::RequestBattle(bool /*confirm*/) {}
void CWorldLevel::StartBattle() {}
CScene* CWorldLevel::GetNextScene() { return nullptr; }
void CWorldLevel::Resume() {}
void CWorldLevel::ChangeHeroLevel() {}
void CWorldLevel::LoadHeroPos() {}
