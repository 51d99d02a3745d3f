/*
 * Runs a book whose controls are areas of a mask picture. Build gives each area a region that
 * holds indexes into one callback table, and OnCallBack turns such an index back into a handler
 * call. A page turn switches the mask manager off, and OnFrame polls the book and switches it on
 * again once the turn has ended. Build runs once, while Activate and GetNextScene bracket each
 * visit and leave the built content in place.
 */
#include "screens/NotesBookScene.h"

#include "core/Config.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "render/MeshObject2DRes.h"
#include "screens/NotesBook.h"

namespace {

// A region stores a position in this table, not a function, so the order here fixes the ids.
// SetDefaultCursor stands in it several times; a lookup answers its first place, 1.
const CCallbackTable<CNotesBookScene> CALLBACKS{
    &CNotesBookScene::SetExitCursor,    &CNotesBookScene::SetDefaultCursor, &CNotesBookScene::OnClose,
    &CNotesBookScene::SetUseCursor,     &CNotesBookScene::SetDefaultCursor, &CNotesBookScene::OnNextPage,
    &CNotesBookScene::OnPrevPage,       &CNotesBookScene::SetDefaultCursor, &CNotesBookScene::SetDefaultCursor,
};

}  // namespace

CNotesBookScene::CNotesBookScene() : CCodeScene("NotesBook") {}

// Takes the links between manager, regions and book apart before anything they point to is
// deleted.
CNotesBookScene::~CNotesBookScene() noexcept(false) {
  // The manager only borrows the book's masks; it lets go before the book deletes them.
  if (m_pMaskManager != nullptr) m_pMaskManager->SetMask(nullptr);
  // Taken by reference, so that the null written below lands in the array itself.
  for (CMaskRegion*& region : m_Regions) {
    if (m_pMaskManager != nullptr)
      for (int slot = 0; slot < static_cast<int>(CMaskControlsManager::SLOT_COUNT); ++slot)
        if (m_pMaskManager->GetControl(slot) == region) m_pMaskManager->SetControl(nullptr, slot);
    // The regions were never passed to AddObject, so the scene deletes them itself.
    delete region;
    region = nullptr;
  }
  // Cursor pictures are counted: this gives up the scene's own hold, and only the last holder
  // deletes the picture.
  for (CCursorTexture* cursor : {m_pCursorUse, m_pCursorDefault, m_pCursorExit})
    if (cursor != nullptr && --cursor->m_nRefCount == 0) delete cursor;
  // Comes after the loops above, because they still call the mask manager, which is one of the
  // scene's objects.
  DeleteOwnedObjects();
  if (CSingleton<CNotesBookScene>::m_instance == this) CSingleton<CNotesBookScene>::m_instance = nullptr;
}

void CNotesBookScene::Build() {
  m_pBackground = AddBackdropPicture();
  m_pMaskManager = new CMaskControlsManager;
  AddObject(m_pMaskManager);

  // The book's constructor takes the mask manager, so the manager has to exist first.
  m_pBook = new CNotesBook(this, m_pMaskManager);
  const int videoWidth = m_pBook->GetVideoWidth(), videoHeight = m_pBook->GetVideoHeight();
  // Centres the book: a video 800 wide on a screen 1024 wide starts at (1024 - 800) * 0.5 = 112.
  // The corner is negative when the video is larger than the screen.
  m_pBook->SetPosition((g_fScreenWidth - static_cast<float>(videoWidth)) * 0.5f,
                       (g_fScreenHeight - static_cast<float>(videoHeight)) * 0.5f);
  AddObject(m_pBook);

  m_pCursor = CSingleton<CCursor>::Instance();
  m_pInput = CSingleton<CInput>::Instance();
  m_pCursorUse = NewHeldCursorPicture("Use");
  m_pCursorDefault = NewHeldCursorPicture("Default");
  m_pCursorExit = NewHeldCursorPicture("ExitRed");

  // The mask lies under the book, also where a book larger than the screen has its corner
  // off the screen: half of each whole difference, toward zero.
  m_pMaskManager->SetMaskOffset(TruncateToInt(g_fScreenWidth - static_cast<float>(videoWidth)) / 2,
                                TruncateToInt(g_fScreenHeight - static_cast<float>(videoHeight)) / 2);

  struct ST_REGION_EVENTS {
    void (CNotesBookScene::*click)(const std::string&);
    void (CNotesBookScene::*enter)(const std::string&);
  };
  // Rows follow E_REGION, because r picks the row here, the place in m_Regions and the mask byte
  // alike.
  const ST_REGION_EVENTS events[R_COUNT] = {
      {&CNotesBookScene::OnClose, &CNotesBookScene::SetExitCursor},
      {&CNotesBookScene::OnNextPage, &CNotesBookScene::SetUseCursor},
      {&CNotesBookScene::OnPrevPage, &CNotesBookScene::SetUseCursor},
      {nullptr, &CNotesBookScene::SetDefaultCursor},
      {nullptr, &CNotesBookScene::SetDefaultCursor},
  };
  for (int r = 0; r < R_COUNT; ++r) {
    auto* region = new CMaskRegion(this);
    m_Regions[static_cast<std::size_t>(r)] = region;
    // -1 marks a region without a click action. For the next-page region the three ids come out as
    // click 5, enter 3 and leave 1.
    region->m_nClickId = events[r].click != nullptr ? FindCallback(events[r].click) : -1;
    region->m_nEnterId = FindCallback(events[r].enter);
    region->m_nLeaveId = FindCallback(&CNotesBookScene::SetDefaultCursor);
    // The control slot is the mask byte itself, so R_NEXT_PAGE goes to slot 100.
    m_pMaskManager->SetControl(region, REGION_BYTES[static_cast<std::size_t>(r)]);
  }

  ShowCursor(m_pCursorDefault);
  for (const char* page : {"1111", "2222", "3333"}) m_pBook->AddPage(page);
  m_pBook->SetPage(1);
}

void CNotesBookScene::Activate(CScene* previous) {
  CScene::Activate(previous);
  CaptureBackdropOver(previous);
  // GetNextScene left the manager disabled, so each new visit has to enable it.
  if (m_pMaskManager != nullptr) m_pMaskManager->m_bEnabled = true;
}

CScene* CNotesBookScene::GetNextScene() {
  GiveBackBackdrop();
  if (m_pMaskManager != nullptr) {
    m_pMaskManager->m_bEnabled = false;
    // Forgets the hovered control, so that the next visit does not begin with one still marked.
    m_pMaskManager->m_nHovered = -1;
  }
  return m_pPrevScene;
}

void CNotesBookScene::OnCallBack(const std::string& control, int index) { CALLBACKS.Call(*this, index, control); }

void CNotesBookScene::OnFrame() {
  // Escape leaves as a click outside the book does, even while a page turns.
  if (m_pInput != nullptr && IsEscapePressed(*m_pInput)) {
    Leave();
    // Without this return the line below could enable the manager again after the scene has begun
    // to leave.
    return;
  }
  // This ends the lock set by OnNextPage and OnPrevPage. If no turn was started, the lock lasts
  // only until the next frame.
  if (m_pBook != nullptr && m_pMaskManager != nullptr && !m_pBook->IsTurning()) m_pMaskManager->m_bEnabled = true;
}

void CNotesBookScene::SetExitCursor(const std::string& /*control*/) { ShowCursor(m_pCursorExit); }

void CNotesBookScene::SetDefaultCursor(const std::string& /*control*/) { ShowCursor(m_pCursorDefault); }

void CNotesBookScene::SetUseCursor(const std::string& /*control*/) { ShowCursor(m_pCursorUse); }

void CNotesBookScene::OnClose(const std::string& /*control*/) { Leave(); }

void CNotesBookScene::OnNextPage(const std::string& /*control*/) {
  if (m_pBook != nullptr) m_pBook->NextPage();
  // The pointer may still rest on the page area, so the hand cursor is replaced here instead of
  // waiting for the region's leave event.
  ShowCursor(m_pCursorDefault);
  if (m_pMaskManager != nullptr) {
    m_pMaskManager->m_bEnabled = false;
    m_pMaskManager->m_nHovered = -1;
  }
}

// Mirrors OnNextPage: the controls stay off until OnFrame finds the book at rest.
void CNotesBookScene::OnPrevPage(const std::string& /*control*/) {
  if (m_pBook != nullptr) m_pBook->PrevPage();
  ShowCursor(m_pCursorDefault);
  if (m_pMaskManager != nullptr) {
    m_pMaskManager->m_bEnabled = false;
    m_pMaskManager->m_nHovered = -1;
  }
}

int CNotesBookScene::FindCallback(void (CNotesBookScene::*handler)(const std::string&)) {
  return CALLBACKS.Find(handler);
}

void CNotesBookScene::ShowCursor(CCursorTexture* texture) {
  // Before Build the cursor and its pictures are null, and the call then changes nothing.
  if (m_pCursor != nullptr && texture != nullptr) m_pCursor->SetTexture(texture);
}
