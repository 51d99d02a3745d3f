#include "screens/NotesBookScene.h"

CNotesBookScene::CNotesBookScene() : CCodeScene("NotesBook") {}
CNotesBookScene::~CNotesBookScene() noexcept(false) = default;
void CNotesBookScene::Build() {}
void CNotesBookScene::Activate(CScene* previous) { CScene::Activate(previous); }
CScene* CNotesBookScene::GetNextScene() { return m_pPrevScene; }
void CNotesBookScene::OnCallBack(const std::string&, int) {}
void CNotesBookScene::OnFrame() {}
void CNotesBookScene::SetExitCursor(const std::string&) {}
void CNotesBookScene::SetDefaultCursor(const std::string&) {}
void CNotesBookScene::SetUseCursor(const std::string&) {}
void CNotesBookScene::OnClose(const std::string&) {}
void CNotesBookScene::OnNextPage(const std::string&) {}
void CNotesBookScene::OnPrevPage(const std::string&) {}
int CNotesBookScene::FindCallback(void (CNotesBookScene::*)(const std::string&)) { return -1; }
void CNotesBookScene::ShowCursor(CCursorTexture*) {}
