// The spell book's events (the checked event table), the places file "SpellIconPos.dat",
// the slot table and the Lua globals SpellBook_AddSpell and SpellBook_GetChosen.
#include <cstring>

#include <lua.hpp>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "gui/MaskControlsManager.h"
#include "render/RenderString.h"
#include "screens/SpellBook.h"
#include "screens/SpellBookScene.h"
#include "screens/SpellIcon.h"
#include "screens/SpellIconPlaces.h"
#include "screens/SpellLogo.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tactic/SpellsManager.h"

namespace {

const char* const POSITIONS_FILE = "SpellIconPos.dat";
const char* const SCHOOLS[CSpellBookScene::PAGE_COUNT] = {"fire", "water", "air", "earth"};
// (level, number) of the slots 0..9.
constexpr int SLOT_LEVEL[CSpellBookScene::SLOT_COUNT] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4};
constexpr int SLOT_NUMBER[CSpellBookScene::SLOT_COUNT] = {1, 2, 3, 4, 1, 2, 3, 1, 2, 1};

// The plain-text look of a caption and a description that are strings, not rich texts.
const char* const TEXT_FONT = "fCenturyGothic";
const char* const TEXT_COLOUR = "colorWhiteBlue.tga";
constexpr float CAPTION_SIZE = 20.0f;
constexpr float TEXT_SIZE = 14.0f;

// Argument i as an integer (truncated); false when it is no finite number in int range.
bool IntegerArgument(lua_State* L, int i, int& out) {
  if (lua_type(L, i) != LUA_TNUMBER) return false;
  const double value = lua_tonumber(L, i);
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
  out = TruncateToInt(value);
  return true;
}

// SpellBook_AddSpell(school, level, number): the spell's icon and picture join a built book.
// School, level or number that is no number or lies outside 1..4 adds nothing, and so does a
// call while no book is built.
int LuaAddSpell(lua_State* L) {
  int school = 0, level = 0, number = 0;
  if (!IntegerArgument(L, 1, school) || !IntegerArgument(L, 2, level) || !IntegerArgument(L, 3, number)) return 0;
  const int slot = CSpellBookScene::SlotOf(level, number);
  if (slot < 0 || school < 1 || school > CSpellBookScene::PAGE_COUNT) return 0;
  CSpellBookScene::Instance()->AddSpell(school - 1, slot);
  return 0;
}

// SpellBook_GetChosen(): the script name of the spell accepted in this opening of the book,
// or nil.
int LuaGetChosen(lua_State* L) {
  CSpellBookScene* book = CSpellBookScene::m_instance;
  const std::string name = book != nullptr ? book->GetChosenNameFile() : std::string();
  if (name.empty()) {
    lua_pushnil(L);
  } else {
    lua_pushlstring(L, name.data(), name.size());
  }
  return 1;
}

// Rich texts are laid out by the scripts' SpellUtil; without it a rich text is not shown.
bool HasRichTextSupport() {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return false;
  nScript::CLuaGate::GetGlobal(L, "SpellUtil");
  const bool table = lua_istable(L, -1);
  lua_pop(L, 1);
  return table;
}

}  // namespace

const CCallbackTable<CSpellBookScene>& CSpellBookScene::Events() {
  static const CCallbackTable<CSpellBookScene> table{
      &CSpellBookScene::SelectSpell,    &CSpellBookScene::CursorUse,       &CSpellBookScene::CursorDefault,
      &CSpellBookScene::SelectPage,     &CSpellBookScene::CursorUse,       &CSpellBookScene::CursorDefault,
      &CSpellBookScene::CursorExit,     &CSpellBookScene::CursorDefault,   &CSpellBookScene::CloseWithoutChoice,
      &CSpellBookScene::AcceptSpell,    &CSpellBookScene::CursorCast,      &CSpellBookScene::CursorDefault};
  return table;
}

void CSpellBookScene::OnCallBack(const std::string& control, int index) { Events().Call(*this, index, control); }

int CSpellBookScene::SlotLevel(int slot) { return slot >= 0 && slot < SLOT_COUNT ? SLOT_LEVEL[slot] : 0; }

int CSpellBookScene::SlotNumber(int slot) { return slot >= 0 && slot < SLOT_COUNT ? SLOT_NUMBER[slot] : 0; }

int CSpellBookScene::SlotOf(int level, int number) {
  if (level < 1 || level > 4 || number < 1 || number > 4) return -1;
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    if (SLOT_LEVEL[slot] == level && SLOT_NUMBER[slot] == number) return slot;
  return 0;
}

const char* CSpellBookScene::SchoolName(int page) { return page >= 0 && page < PAGE_COUNT ? SCHOOLS[page] : ""; }

CSpellBookScene::Positions CSpellBookScene::ParsePositions(const std::string& text, const std::string& fileName) {
  return ParseSpellIconPlaces(text.data(), text.size(), fileName);
}

CSpellBookScene::Positions CSpellBookScene::ReadPositions() {
  CGameFile file(POSITIONS_FILE, false);
  if (!file.IsOpen() || file.GetData() == nullptr)
    THROW_GAME_EXCEPTION(std::string("Невозможно открыть файл - '") + POSITIONS_FILE + "'");
  return ParsePositions(std::string(file.GetData(), file.GetSize()), POSITIONS_FILE);
}

void CSpellBookScene::RegisterLua(lua_State* L) {
  if (L == nullptr) return;
  nScript::CLuaGate::Register(L, "SpellBook_AddSpell", CLuaGuard::Call<LuaAddSpell>);
  nScript::CLuaGate::Register(L, "SpellBook_GetChosen", CLuaGuard::Call<LuaGetChosen>);
}

void CSpellBookScene::AddSpell(int schoolIndex, int slot) {
  if (!IsBuilt() || schoolIndex < 0 || schoolIndex >= PAGE_COUNT || slot < 0 || slot >= SLOT_COUNT) return;
  const Positions positions = ReadPositions();
  CreateSpell(schoolIndex, slot, positions);
}

std::string CSpellBookScene::GetChosenNameFile() {
  if (!m_bAccepted) return {};
  return nSpell::SpellsManager::Instance()->GetNameFile(static_cast<int>(m_nChosenSchool),
                                                        static_cast<int>(m_nChosenLevel),
                                                        static_cast<int>(m_nChosenNumber));
}

int CSpellBookScene::SlotFromControl(const std::string& control, const char* prefix) const {
  const std::size_t length = std::strlen(prefix);
  if (control.size() != length + 1 || control.compare(0, length, prefix) != 0) return -1;
  const char digit = control[length];
  return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

void CSpellBookScene::SelectSpell(const std::string& control) {
  const int slot = SlotFromControl(control, "icon");
  if (!IsBuilt() || slot < 0 || m_pPageIcons == nullptr) return;
  CSpellIcon* icon = (*m_pPageIcons)[static_cast<std::size_t>(slot)];
  if (icon == nullptr) return;
  const auto page = static_cast<std::size_t>(m_nCurrentPage);
  if (slot == m_SelectedSlots[page]) {
    if (m_pShownLogo != nullptr) m_pShownLogo->Restart();
    return;
  }
  if (m_pSelectedIcon != nullptr && m_pSelectedIcon != icon) m_pSelectedIcon->SetGlow(false);
  m_pSelectedIcon = icon;
  if (m_pShownLogo != nullptr) m_pShownLogo->Hide();
  m_SelectedSlots[page] = slot;
  m_pShownLogo = (*m_pPageLogos)[static_cast<std::size_t>(slot)];
  if (m_pShownLogo != nullptr) {
    m_pMaskControls->SetControl(m_pShownLogo, MASK_PICTURE);
    m_pShownLogo->Show();
    m_pShownLogo->Restart();
  }
  UpdateTexts();
}

void CSpellBookScene::SelectPage(const std::string& control) {
  const int page = SlotFromControl(control, "page");
  if (!IsBuilt() || page < 0 || page >= PAGE_COUNT) return;
  if (m_pCaption != nullptr) m_pCaption->DetachFromFont();
  if (m_pDescription != nullptr) m_pDescription->DetachFromFont();
  m_nCurrentPage = page;
  HideAll();
  SetCursor(CUR_DEFAULT);
  m_pBook->TurnTo(page);
  m_pMaskControls->m_bEnabled = false;
  m_pMaskControls->m_nHovered = -1;
}

void CSpellBookScene::UpdateTexts() {
  const auto page = static_cast<std::size_t>(m_nCurrentPage);
  const int slot = m_SelectedSlots[page];
  if (m_pCaption == nullptr || m_pDescription == nullptr || slot < 0) return;
  const nScript::Table spells = nSpell::SpellsManager::Instance()->GetSpellTable();
  if (spells.IsEmpty()) return;
  nScript::Table entry = spells;
  for (const int index : {m_nCurrentPage + 1, SlotLevel(slot), SlotNumber(slot)}) {
    if (entry.GetType(index) != LUA_TTABLE) return;
    entry = entry.GetTable(index);
  }
  // Plain strings stand under the spell's picture, wrapped to its width so that they stay on
  // its page; rich texts carry their own places.
  D3DXVECTOR2 place = m_vBookCorner;
  float width = 0.0f;
  if (m_pShownLogo != nullptr) {
    // A string stands on its foot: the caption's letters start 8 pixels below the picture.
    place = m_pShownLogo->m_vPosition + D3DXVECTOR2(0.0f, m_pShownLogo->m_vSize.y + 8.0f + CAPTION_SIZE);
    width = m_pShownLogo->m_vSize.x;
  }
  const bool richTexts = HasRichTextSupport();
  const struct {
    CRenderString* string;
    const char* key;
    float size;
    float below;
    bool wrap;  // the caption is a name, kept on one line
  } texts[] = {{m_pCaption, "Caption", CAPTION_SIZE, 0.0f, false},
               {m_pDescription, "Text", TEXT_SIZE, CAPTION_SIZE + 6.0f, true}};
  for (const auto& t : texts) {
    t.string->DetachFromFont();
    const int type = entry.GetType(t.key);
    if (type == LUA_TTABLE && richTexts) {
      nScript::Table rich = entry.GetTable(t.key);
      t.string->SetRichText(rich);
      t.string->SetPositionV(m_vBookCorner);
    } else if (type == LUA_TSTRING) {
      std::string text = entry.GetString(t.key);
      t.string->Set(place.x, place.y + t.below, t.size, text, TEXT_FONT, '<', 2, TEXT_COLOUR, 1.0f, false, false);
      // Further lines hang below the first, which keeps its place.
      if (t.wrap && width > 0.0f && t.string->WordWrap(text, width) > 1) t.string->SetText(text, false);
    }
  }
}

bool CSpellBookScene::MayAccept() const {
  if (!m_bOpenedFromWorld) return true;
  return m_nCurrentPage == WORLD_PAGE && m_SelectedSlots[static_cast<std::size_t>(WORLD_PAGE)] == WORLD_SLOT;
}

void CSpellBookScene::AcceptSpell(const std::string& /*control*/) {
  const auto page = static_cast<std::size_t>(m_nCurrentPage);
  const int slot = m_SelectedSlots[page];
  if (!IsBuilt() || slot < 0 || !MayAccept()) return;
  m_nChosenSchool = static_cast<unsigned>(m_nCurrentPage + 1);
  m_nChosenLevel = static_cast<unsigned>(SlotLevel(slot));
  m_nChosenNumber = static_cast<unsigned>(SlotNumber(slot));
  m_bAccepted = true;
  nSpell::SpellsManager::Instance()->IsEnabled(static_cast<int>(m_nChosenSchool), static_cast<int>(m_nChosenLevel),
                                               static_cast<int>(m_nChosenNumber));
  Leave();
}

void CSpellBookScene::CloseWithoutChoice(const std::string& /*control*/) { Leave(); }

void CSpellBookScene::CursorUse(const std::string& /*control*/) { SetCursor(CUR_USE); }

void CSpellBookScene::CursorDefault(const std::string& /*control*/) { SetCursor(CUR_DEFAULT); }

void CSpellBookScene::CursorExit(const std::string& /*control*/) { SetCursor(CUR_EXIT); }

void CSpellBookScene::CursorCast(const std::string& /*control*/) { SetCursor(MayAccept() ? CUR_CAST : CUR_CAST_INACTIVE); }
