#include "screens/NotesBook.h"

CNotesBook::CNotesBook(CScene* owner, CMaskControlsManager* maskManager) : m_pOwner(owner), m_pMaskManager(maskManager) {}
CNotesBook::~CNotesBook() noexcept(false) = default;
void CNotesBook::AddPage(const std::string& text) { m_Pages.push_back(text); }
void CNotesBook::SetPage(std::uint16_t) {}
void CNotesBook::NextPage() {}
void CNotesBook::PrevPage() {}
int CNotesBook::GetVideoWidth() const { return 0; }
int CNotesBook::GetVideoHeight() const { return 0; }
void CNotesBook::FixedUpdate() {}
int CNotesBook::GetPosition(int) { return 0; }
int CNotesBook::GetTurnFrame(int, bool) { return 0; }
int CNotesBook::GetNextStartFrame(int) { return 0; }
int CNotesBook::GetPrevStartFrame(int, bool) { return -1; }
std::string CNotesBook::GetStillName(int, bool) { return {}; }
std::string CNotesBook::GetMaskName(int, bool) { return {}; }
CTexture* CNotesBook::GetStill(int, bool) const { return nullptr; }
CMaskTexture* CNotesBook::GetMask(int, bool) const { return nullptr; }
void CNotesBook::StartTurn(int, int) {}
void CNotesBook::EndTurn() {}
bool CNotesBook::IsLastPage(int) const { return true; }
