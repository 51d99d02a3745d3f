#include "screens/SpellBookScene.h"

CSpellBookScene::CSpellBookScene() : CCodeScene("Spell book") {}
CSpellBookScene::~CSpellBookScene() noexcept(false) = default;
void CSpellBookScene::Activate(CScene* previous) { CCodeScene::Activate(previous); }
CScene* CSpellBookScene::GetNextScene() { return m_pPrevScene; }
void CSpellBookScene::OnFrame() {}
void CSpellBookScene::Render() { CScene::Render(); }
void CSpellBookScene::OnCallBack(const std::string&, int) {}
void CSpellBookScene::Build() {}
void CSpellBookScene::Clear() {}
void CSpellBookScene::ShowPage(int) {}
void CSpellBookScene::HideAll() {}
void CSpellBookScene::JumpToPage(int) {}
void CSpellBookScene::AddSpell(int, int) {}
void CSpellBookScene::UpdateTexts() {}
void CSpellBookScene::SelectSpell(const std::string&) {}
void CSpellBookScene::SelectPage(const std::string&) {}
void CSpellBookScene::AcceptSpell(const std::string&) {}
void CSpellBookScene::CloseWithoutChoice(const std::string&) {}
void CSpellBookScene::CursorUse(const std::string&) {}
void CSpellBookScene::CursorDefault(const std::string&) {}
void CSpellBookScene::CursorExit(const std::string&) {}
void CSpellBookScene::CursorCast(const std::string&) {}
int CSpellBookScene::SlotLevel(int) { return 0; }
int CSpellBookScene::SlotNumber(int) { return 0; }
int CSpellBookScene::SlotOf(int, int) { return -1; }
const char* CSpellBookScene::SchoolName(int) { return ""; }
CSpellBookScene::Positions CSpellBookScene::ParsePositions(const std::string&, const std::string&) { return {}; }
CSpellBookScene::Positions CSpellBookScene::ReadPositions() { return {}; }
void CSpellBookScene::RegisterLua(lua_State*) {}
std::string CSpellBookScene::GetChosenNameFile() { return {}; }
int CSpellBookScene::GetSelectedSlot(int) const { return -1; }
CSpellIcon* CSpellBookScene::GetIcon(int, int) const { return nullptr; }
CSpellLogo* CSpellBookScene::GetLogo(int, int) const { return nullptr; }
void CSpellBookScene::SetCursor(E_CURSOR) {}
void CSpellBookScene::CreateSpell(int, int, const Positions&) {}
void CSpellBookScene::PlaceAll(const Positions&) {}
void CSpellBookScene::PagePlaces(int, const Positions&, D3DXVECTOR2*) const {}
bool CSpellBookScene::MayAccept() const { return false; }
int CSpellBookScene::SlotFromControl(const std::string&, const char*) const { return -1; }
