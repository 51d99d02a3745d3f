// The spell book's life: construction, Activate / Build / Clear, pages, drawing. The events,
// the places file and the Lua globals are in SpellBookSceneEvents.cpp.
#include "screens/SpellBookScene.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/Config.h"
#include "core/GlobalTimer.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "gui/MaskTexture.h"
#include "platform/DIKeyCodes.h"
#include "render/BackBufferTexture.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "screens/SpellBook.h"
#include "screens/SpellIcon.h"
#include "screens/ScreensHost.h"
#include "screens/SpellLogo.h"
#include "script/VM.h"
#include "tactic/SpellsManager.h"

namespace {

// Indexed by page, so the order must stay that of the schools: fire, water, air, earth.
const char* const PAGE_MASKS[CSpellBookScene::PAGE_COUNT] = {"maskSelectPage1Fire.bmp", "maskSelectPage2Water.bmp",
                                                             "maskSelectPage3Air.bmp", "maskSelectPage4Earth.bmp"};
// Indexed by E_CURSOR; a new cursor needs its name here at the same position as in the enum.
const char* const CURSOR_NAMES[] = {"Use", "Default", "CastSpell", "CastSpellInactive", "ExitRed"};

}  // namespace

CSpellBookScene::CSpellBookScene() : CCodeScene("Spell book") {
  m_pBackBuffer = CSingleton<CBackBufferTexture>::Instance();
  // Slot 0 counts as selected on each page at first, so the first visit to a page opens with its
  // first spell if the hero has learned it.
  m_SelectedSlots.fill(0);
  // Called only for its effect: the manager exists from here on.
  nSpell::SpellsManager::Instance();
  // SpellBook_GetChosen must answer even when the book was never built.
  if (nScript::g_pLuaState != nullptr) RegisterLua(nScript::g_pLuaState);
}

CSpellBookScene::~CSpellBookScene() noexcept(false) {
  Clear();
  if (m_instance == this) m_instance = nullptr;
}

// Returns the scene to its unbuilt state, and also runs on a scene that was never built. The
// current page, the selected slots and the accepted spell are left alone, so the next opening
// resumes on the same page.
void CSpellBookScene::Clear() {
  // These pointers only borrow icons, pictures and rows, so they are dropped before the objects
  // behind them are deleted.
  m_pSelectedIcon = nullptr;
  m_pShownLogo = nullptr;
  m_pPageIcons = nullptr;
  m_pPageLogos = nullptr;
  m_bPageShown = false;
  // Deletes what was handed over with AddObject: the book, the mask controls, the icons and the
  // pictures. The pointers to them are therefore only nulled below, not deleted.
  DeleteOwnedObjects();
  m_pBook = nullptr;
  m_pMaskControls = nullptr;
  for (auto& page : m_Icons) page.fill(nullptr);
  for (auto& page : m_Logos) page.fill(nullptr);
  // The two strings were created after the text manager became current, and they go before it
  // does.
  delete m_pCaption;
  m_pCaption = nullptr;
  delete m_pDescription;
  m_pDescription = nullptr;
  if (m_pTextManager != nullptr) {
    m_pTextManager->SetCurrent();
    // The scene holds the text manager without owning it, so it must be taken off the list before
    // it is deleted here, or the list would keep a dead pointer.
    RemoveObject(m_pTextManager);
    delete m_pTextManager;
    m_pTextManager = nullptr;
  }
  for (CMaskTexture* mask : m_PageMasks) delete mask;
  m_PageMasks.clear();
  // Assigning null gives up the counted hold on the picture; there is no delete here.
  for (auto& texture : m_CursorTextures) texture = nullptr;
  // The regions belong to this class and not to the scene's list. The mask controls that pointed
  // to them are already gone, so no slot has to be emptied first.
  delete m_pExitRegion;
  m_pExitRegion = nullptr;
  for (CMaskRegion* region : m_PageRegions) delete region;
  m_PageRegions.clear();
}

// Starts from Clear, so it can run again for each opening. The order matters: the text manager
// comes before the strings, the book's size before anything placed by its corner, and the mask
// controls before the regions.
void CSpellBookScene::Build() {
  Clear();
  if (nScript::g_pLuaState != nullptr) RegisterLua(nScript::g_pLuaState);
  m_bPageShown = false;
  m_pShownLogo = nullptr;
  m_pSelectedIcon = nullptr;
  m_pBackBuffer = CSingleton<CBackBufferTexture>::Instance();

  AddBackdropPicture();

  m_pTextManager = new CTextManager;
  // Made current before the caption and the description are created below.
  m_pTextManager->SetCurrent();

  auto book = std::make_unique<CSpellBook>();
  const float w = book->GetBookWidth();
  const float h = book->GetBookHeight();
  // The origin for the places from the file. A book of 1024 x 768 on a screen of 1280 x 960 gives
  // the corner (128, 96).
  m_vBookCorner = D3DXVECTOR2((g_fScreenWidth - w) * 0.5f, (g_fScreenHeight - h) * 0.5f);
  book->SetPositionV(m_vBookCorner);

  m_pCaption = new CRenderString();
  m_pCaption->SetPositionV(m_vBookCorner);
  m_pDescription = new CRenderString();
  m_pDescription->SetPositionV(m_vBookCorner);

  // Pushed in page order, so m_PageMasks[page] is the mask of that page.
  for (const char* name : PAGE_MASKS) m_PageMasks.push_back(new CMaskTexture(name));

  m_pMaskControls = new CMaskControlsManager;
  // Whole pixels: half of the integer differences, so that the mask lies under the book
  // (also where a book larger than the screen has its corner off the screen).
  m_pMaskControls->SetMaskOffset(TruncateToInt(g_fScreenWidth - w) / 2, TruncateToInt(g_fScreenHeight - h) / 2);
  AddObject(m_pMaskControls);

  m_pExitRegion = new CMaskRegion(this);
  m_pExitRegion->m_sName = "exit";
  m_pExitRegion->m_nClickId = EventId(&CSpellBookScene::CloseWithoutChoice);
  m_pExitRegion->m_nEnterId = EventId(&CSpellBookScene::CursorExit);
  m_pExitRegion->m_nLeaveId = EventId(&CSpellBookScene::CursorDefault);
  m_pMaskControls->SetControl(m_pExitRegion, MASK_EXIT);
  for (int i = 0; i < PAGE_COUNT; ++i) {
    auto* region = new CMaskRegion(this);
    // All tabs share one handler, and the name, such as "page2", tells it which tab was clicked.
    region->m_sName = "page" + std::to_string(i);
    region->m_nClickId = EventId(&CSpellBookScene::SelectPage);
    region->m_nEnterId = EventId(&CSpellBookScene::CursorUse);
    region->m_nLeaveId = EventId(&CSpellBookScene::CursorDefault);
    m_PageRegions.push_back(region);
    // The tabs take bytes 30, 40, 50 and 60, which stay clear of the icons (110 to 200) and the
    // picture (210).
    m_pMaskControls->SetControl(region, MASK_FIRST_PAGE + 10 * i);
  }

  m_pCursor = CSingleton<CCursor>::Instance();
  m_pInput = CSingleton<CInput>::Instance();
  for (int i = 0; i < CUR_COUNT; ++i) m_CursorTextures[static_cast<std::size_t>(i)] = new CCursorTexture(CURSOR_NAMES[i]);

  // The book joins the scene before the places are read, so that a damaged file leaves
  // nothing behind that Clear does not find.
  m_pBook = book.release();
  const Positions positions = ReadPositions();
  nSpell::SpellsManager* spells = nSpell::SpellsManager::Instance();
  // Pages count from 0 and schools from 1, hence page + 1: page 0 asks for school 1. The slot is
  // translated to the level and number that the spells manager uses.
  std::array<std::array<bool, SLOT_COUNT>, PAGE_COUNT> learned{};
  for (int page = 0; page < PAGE_COUNT; ++page)
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
      learned[page][slot] = spells->IsLearned(page + 1, SlotLevel(slot), SlotNumber(slot));

  AddObject(m_pBook);
  // Not owned, because Clear deletes the text manager itself.
  AddObjectNotOwned(m_pTextManager);
  // A spell that is not learned leaves null in m_Icons and m_Logos, so code that walks these
  // tables has to test each entry.
  for (int page = 0; page < PAGE_COUNT; ++page)
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
      if (learned[page][slot]) CreateSpell(page, slot, positions);
}

// Rebuilds everything at each opening, so spells learned since the last one appear. Build must
// come before the backdrop capture, the cursor and the page, because it creates the objects they
// use.
void CSpellBookScene::Activate(CScene* previous) {
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  CCodeScene::Activate(previous);
  m_bOpenedFromWorld = CHostSlot<IScreensHost>::Get().IsWorldLevel(previous);
  m_bAccepted = false;
  Build();
  CaptureBackdropOver(previous);
  SetCursor(CUR_DEFAULT);
  m_pCursor->Show();
  // Puts the video on the rest frame of the remembered page without a turn: page 2 shows frame 2 *
  // 25 = 50.
  m_pBook->JumpTo(m_nCurrentPage);
  HideAll();
  ShowPage(m_nCurrentPage);
  m_pMaskControls->SetMask(m_PageMasks[static_cast<std::size_t>(m_nCurrentPage)]);
  m_pMaskControls->m_bEnabled = true;
  CSingleton<CGlobalTimer>::Instance()->Start();
}

// The controls are switched off first because Clear deletes them and nulls the pointer.
CScene* CSpellBookScene::GetNextScene() {
  if (m_pMaskControls != nullptr) {
    m_pMaskControls->m_bEnabled = false;
    m_pMaskControls->m_nHovered = -1;
  }
  Clear();
  GiveBackBackdrop();
  return m_pPrevScene;
}

// Makes the page's icons clickable and visible, then restores the page's earlier selection. It
// does not hide the page shown before; the caller runs HideAll first.
void CSpellBookScene::ShowPage(int page) {
  if (!IsBuilt() || page < 0 || page >= PAGE_COUNT) return;
  const auto p = static_cast<std::size_t>(page);
  m_pPageIcons = &m_Icons[p];
  m_pPageLogos = &m_Logos[p];
  for (CSpellIcon* icon : *m_pPageIcons) {
    if (icon == nullptr) continue;
    // The slot decides the mask byte: slot 3 answers to byte 110 + 30 = 140.
    m_pMaskControls->SetControl(icon, MASK_FIRST_ICON + 10 * icon->GetSlot());
    icon->Show();
  }
  const int selected = m_SelectedSlots[p];
  // Null when nothing was selected on the page, and also when the remembered slot holds no learned
  // spell.
  m_pSelectedIcon = selected >= 0 && selected < SLOT_COUNT ? (*m_pPageIcons)[static_cast<std::size_t>(selected)] : nullptr;
  // With no icon to click, the slot stays at -1 and the page has no selection until the player
  // makes one.
  m_SelectedSlots[p] = -1;
  // As if the player clicked it: the icon plays to its selected look and SelectSpell runs.
  if (m_pSelectedIcon != nullptr) m_pSelectedIcon->OnClick();
  m_pMaskControls->SetMask(m_PageMasks[p]);
  m_bPageShown = true;
}

// Undoes ShowPage. m_pSelectedIcon keeps its value, and Render reads a hidden selected icon as a
// sign to leave out its extra text pass.
void CSpellBookScene::HideAll() {
  if (!m_bPageShown) return;
  if (m_pSelectedIcon != nullptr) m_pSelectedIcon->SetGlow(false);
  // Empties all ten bytes, including those of slots without an icon.
  for (int slot = 0; slot < SLOT_COUNT; ++slot) m_pMaskControls->SetControl(nullptr, MASK_FIRST_ICON + 10 * slot);
  if (m_pPageIcons != nullptr)
    for (CSpellIcon* icon : *m_pPageIcons)
      if (icon != nullptr) icon->Hide();
  if (m_pShownLogo != nullptr) m_pShownLogo->Hide();
  m_pMaskControls->SetControl(nullptr, MASK_PICTURE);
  m_bPageShown = false;
}

void CSpellBookScene::JumpToPage(int page) {
  if (!IsBuilt() || page < 0 || page >= PAGE_COUNT) return;
  m_pBook->JumpTo(page);
  m_nCurrentPage = page;
  // m_pPageIcons still points to the old page here, so the old icons are hidden although
  // m_nCurrentPage has already changed.
  HideAll();
  ShowPage(page);
  m_pMaskControls->SetMask(m_PageMasks[static_cast<std::size_t>(page)]);
}

void CSpellBookScene::OnFrame() {
  if (!IsBuilt()) return;
  // Held, or pressed and already released within this update (a quick tap).
  if ((m_pInput->m_KeyState[DIK_ESCAPE] & 0x80) != 0 || IsEscapePressed(*m_pInput)) {
    CloseWithoutChoice("escape");
    return;
  }
  if (m_pBook->IsTurning()) {
    SetCursor(CUR_DEFAULT);
  } else {
    m_pMaskControls->m_bEnabled = true;
    // The flag makes this happen once, on the first frame after a turn; later frames find the page
    // shown.
    if (!m_bPageShown) ShowPage(m_nCurrentPage);
  }
  // A press of key code 0 (a debug key of the platform layer) reads the places again.
  for (std::size_t i = 0; i < m_pInput->m_Keys.GetCount(); ++i) {
    const NInput::ST_KEY_TYPE& key = m_pInput->m_Keys[i];
    // Only a press counts; the release of the same key is skipped.
    if (key.key != 0 || key.isDown == 0) continue;
    PlaceAll(ReadPositions());
    // The texts are refreshed only if the current page has a selected spell.
    if (m_SelectedSlots[static_cast<std::size_t>(m_nCurrentPage)] >= 0) UpdateTexts();
  }
}

// Draws the selected icon above its neighbours by leaving it out of the scene's pass and drawing
// it afterwards.
void CSpellBookScene::Render() {
  if (m_pSelectedIcon != nullptr && !m_pSelectedIcon->IsHidden()) {
    m_pSelectedIcon->Hide();
    CScene::Render();
    // Shown again at once, because a selected icon left hidden would send the next frame into the
    // branch below.
    m_pSelectedIcon->Show();
    m_pSelectedIcon->Render();
    // Comes after the icon, so that the icon does not cover the texts.
    if (m_pTextManager != nullptr) m_pTextManager->Render();
  } else if (m_pSelectedIcon != nullptr) {
    CScene::Render();
  } else {
    CScene::Render();
    if (m_pTextManager != nullptr) m_pTextManager->Render();
  }
}

void CSpellBookScene::PagePlaces(int page, const Positions& positions, D3DXVECTOR2 places[3]) const {
  // The first six numbers of a page are three x y pairs. Page 1 starts at 26, so its picture is at
  // 26 and 27, the appearance overlay at 28 and 29, and the glow at 30 and 31.
  const std::size_t base = static_cast<std::size_t>(page) * NUMBERS_PER_PAGE;
  for (std::size_t i = 0; i < 3; ++i)
    places[i] = m_vBookCorner + D3DXVECTOR2(positions[base + 2 * i], positions[base + 2 * i + 1]);
}

// Both objects are held by unique_ptr until the scene takes them, so an exception on the way
// deletes them. Positions and event ids are set before either one joins the scene.
void CSpellBookScene::CreateSpell(int page, int slot, const Positions& positions) {
  const auto p = static_cast<std::size_t>(page);
  const auto s = static_cast<std::size_t>(slot);
  const std::string school = SchoolName(page);
  char number[16];
  // File names count from 01: slot 0 of the fire page loads "fire01.bik", and slot 9 gives "10".
  std::snprintf(number, sizeof number, "%02d", slot + 1);

  auto icon = std::make_unique<CSpellIcon>(this, school + number + ".bik", school + number + "Glow.bik");
  icon->m_nClickId = EventId(&CSpellBookScene::SelectSpell);
  icon->m_nEnterId = EventId(&CSpellBookScene::CursorUse);
  icon->m_nLeaveId = EventId(&CSpellBookScene::CursorDefault);
  icon->SetSlot(slot);
  // Skips the page's six picture numbers, then two per slot: page 1, slot 2 reads 26 + 6 + 4 = 36
  // and 37. The last slot of the last page ends at 103, the end of the array.
  const std::size_t at = p * NUMBERS_PER_PAGE + 6 + 2 * s;
  icon->SetPositionV(m_vBookCorner + D3DXVECTOR2(positions[at], positions[at + 1]));
  // Created hidden; ShowPage reveals the icons when their page comes up.
  icon->Hide();

  auto logo = std::make_unique<CSpellLogo>(this, school + number + ".tga", school + "Appearance.bik",
                                           school + "Glow.bik", "SpellLogo", "SpellLogoAppearance",
                                           "SpellLogoGlow", false);
  D3DXVECTOR2 places[3];
  PagePlaces(page, positions, places);
  // All pictures of a page share the same three places, since only one of them is shown at a time.
  logo->SetPositions(places);
  logo->m_nClickId = EventId(&CSpellBookScene::AcceptSpell);
  logo->m_nEnterId = EventId(&CSpellBookScene::CursorCast);
  logo->m_nLeaveId = EventId(&CSpellBookScene::CursorDefault);
  logo->Hide();

  // Replacing a spell already there: the old pair leaves the controls and the scene first.
  if (CSpellIcon* old = m_Icons[p][s]) {
    // Drops the selection if it is the icon about to be deleted, since Render would otherwise
    // follow a dead pointer.
    if (m_pSelectedIcon == old) m_pSelectedIcon = nullptr;
    if (m_pMaskControls->GetControl(MASK_FIRST_ICON + 10 * slot) == old)
      m_pMaskControls->SetControl(nullptr, MASK_FIRST_ICON + 10 * slot);
    delete old;
  }
  if (CSpellLogo* old = m_Logos[p][s]) {
    if (m_pShownLogo == old) m_pShownLogo = nullptr;
    // One byte serves the pictures of all slots, so it is emptied only if the old picture holds
    // it.
    if (m_pMaskControls->GetControl(MASK_PICTURE) == old) m_pMaskControls->SetControl(nullptr, MASK_PICTURE);
    delete old;
  }
  // The table keeps a plain pointer for lookup, while ownership passes to the scene on the next
  // line.
  m_Icons[p][s] = icon.get();
  AddObject(icon.release());
  m_Logos[p][s] = logo.get();
  AddObject(logo.release());
}

// Moves the icons and pictures of all pages, not just the visible one, so pages opened later use
// the new places too.
void CSpellBookScene::PlaceAll(const Positions& positions) {
  for (int page = 0; page < PAGE_COUNT; ++page) {
    D3DXVECTOR2 places[3];
    PagePlaces(page, positions, places);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
      const std::size_t at = static_cast<std::size_t>(page) * NUMBERS_PER_PAGE + 6 + 2 * static_cast<std::size_t>(slot);
      if (CSpellIcon* icon = m_Icons[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)])
        icon->SetPositionV(m_vBookCorner + D3DXVECTOR2(positions[at], positions[at + 1]));
      if (CSpellLogo* logo = m_Logos[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)])
        logo->SetPositions(places);
    }
  }
}

void CSpellBookScene::SetCursor(E_CURSOR cursor) {
  // The name is recorded even if the picture is absent, for example before Build.
  m_sCursorName = CURSOR_NAMES[cursor];
  CCursorTexture* texture = m_CursorTextures[static_cast<std::size_t>(cursor)].Get();
  if (m_pCursor != nullptr && texture != nullptr) m_pCursor->SetTexture(texture);
}

int CSpellBookScene::GetSelectedSlot(int page) const {
  // -1 means either a page outside 0..3 or a page without a selection.
  return page >= 0 && page < PAGE_COUNT ? m_SelectedSlots[static_cast<std::size_t>(page)] : -1;
}

// Null stands both for indexes out of range and for a spell that has no icon in the book.
CSpellIcon* CSpellBookScene::GetIcon(int page, int slot) const {
  if (page < 0 || page >= PAGE_COUNT || slot < 0 || slot >= SLOT_COUNT) return nullptr;
  return m_Icons[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)];
}

CSpellLogo* CSpellBookScene::GetLogo(int page, int slot) const {
  if (page < 0 || page >= PAGE_COUNT || slot < 0 || slot >= SLOT_COUNT) return nullptr;
  return m_Logos[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)];
}
