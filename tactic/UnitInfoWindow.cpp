/*
 * Builds the panel from an interface record at construction, then moves it between two states held
 * in m_bShown. While hidden, FixedUpdate counts steps on one creature and, at the delay, shows the
 * panel, places it and fills it; while shown, Update moves it between corners, refills it for
 * another creature or hides it when none is pointed at. Texts and objects keep their offsets from
 * the panel's corner, and SetCorner adds the chosen origin to them. The record has to be read
 * before the corners are computed, because they depend on the panel's size.
 */
#include "tactic/UnitInfoWindow.h"

#include <cmath>
#include <string>

#include <lua.hpp>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "render/RenderString.h"
#include "script/ReadInterfaceDat.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tactic/TacticCreature.h"

using NUnitInfoWindow::CHealthBar;
using NUnitInfoWindow::CUnitWindow;

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  THROW_GAME_EXCEPTION(std::string("Interface record \"") + CUnitInfoWindow::RECORD_NAME + "\": " + what);
}

// Offsets may be negative (a text standing out of the panel), never infinite or NaN.
float Offset(float value, const char* what) {
  if (!std::isfinite(value)) Refuse(std::string(what) + " is not a finite number");
  return value;
}

float Size(float value, const char* what) {
  if (!std::isfinite(value) || value < 0.0f) Refuse(std::string(what) + " is negative or not a finite number");
  return value;
}

// The record of the panel; the interface file is read when nothing has been read yet.
const ST_INTERFACE_SCENE& FindRecord() {
  CReadInterfaceDat* reader = CSingleton<CReadInterfaceDat>::Instance();
  // A map that already holds scenes but lacks this record is not read again; it is refused below.
  // Refuse does not return, so the iterator is valid at the final return.
  if (reader->m_Scenes.empty()) reader->Read(CUnitInfoWindow::INTERFACE_FILE);
  const auto found = reader->m_Scenes.find(CUnitInfoWindow::RECORD_NAME);
  if (found == reader->m_Scenes.end()) Refuse(std::string("missing from ") + CUnitInfoWindow::INTERFACE_FILE);
  return found->second;
}

// The alignment a description's flag names; anything else is left-aligned.
char Alignment(char flag) { return flag == '>' || flag == '|' ? flag : '<'; }

// Changes the letters A to Z alone, without the C locale, so other bytes of a name must match
// exactly.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The key of the pair an iterator stands on, when it is a string.
bool IteratorStringKey(std::string& key) {
  lua_State* L = nScript::g_pLuaState;
  // The iterator keeps its key at -2 and its value at -1 of the Lua stack. The type is tested
  // first because lua_tostring turns a number key into a string in place, which would upset
  // lua_next.
  if (lua_type(L, -2) != LUA_TSTRING) return false;
  key = lua_tostring(L, -2);
  return true;
}

// The text of a number or string field of the parameters, the key matched without regard
// to case (the layout's keys come lower-cased from the labels); false when there is none.
bool FindValueText(const nScript::Table& params, const std::string& key, std::string& text) {
  std::string found;
  // The exact key is tried before the scan. With key "attack" and a field "Attack" the direct
  // lookup finds nothing, and the loop then yields "Attack", the spelling needed to fetch the
  // value. The key must come in lower case, since the field's name alone is lowered.
  const int type = params.GetType(key.c_str());
  if (type == LUA_TNUMBER || type == LUA_TSTRING) {
    found = key;
  } else {
    for (nScript::Table::iterator it(params.begin()); it != params.end(); ++it) {
      std::string name;
      if (IteratorStringKey(name) && Lower(name) == key) {
        found = name;
        break;
      }
    }
    if (found.empty()) return false;
    const int foundType = params.GetType(found.c_str());
    if (foundType != LUA_TNUMBER && foundType != LUA_TSTRING) return false;
  }
  text = params.GetString(found.c_str());
  return true;
}

}  // namespace

CUnitInfoWindow::CUnitInfoWindow(CTacticCreature** pointed, CCursor* cursor)
    : m_ppPointedCreature(pointed), m_pCursor(cursor != nullptr ? cursor : CSingleton<CCursor>::Instance()) {
  // This order matters: reading the record sets the panel's size, which the corner positions need,
  // and creates the strings that ShowTexts hides. The corners are computed here once, for the
  // screen size of this moment.
  ReadRecord(FindRecord());
  ComputeCorners(static_cast<float>(g_nScreenWidth), static_cast<float>(g_nScreenHeight), m_vSize.x, m_vSize.y,
                 m_Corners);
  ShowTexts(false);
  SetVisible(false);
}

// Defined here, where CRenderString is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CUnitInfoWindow::~CUnitInfoWindow() noexcept(false) = default;

void CUnitInfoWindow::ReadRecord(const ST_INTERFACE_SCENE& record) {
  const float delay = record.m_fDelay;
  if (!std::isfinite(delay) || delay < 0.0f || delay > MAX_DELAY)
    Refuse("the delay is not a number of steps from 0 to " + std::to_string(static_cast<int>(MAX_DELAY)));
  // The range check above keeps this cast defined; a fraction is dropped, so 2.9 becomes 2 steps.
  m_nDelay = static_cast<int>(delay);

  LoadEffect(record.m_sSecondBackground, false);
  LoadTexture(record.m_sBackground, 0);
  // A size of 0 stands for the picture's own size, so the background texture has to be loaded
  // first.
  SetSize(0.0f, 0.0f);

  for (const ST_TEXT_ENTRY& entry : record.m_Texts) {
    CRenderString* text = AddText(entry.m_sName, entry.m_Text);
    if (entry.m_sName == UNIT_NAME_TEXT) m_pNameText = text;
  }
  for (const ST_INSCRIPTION& entry : record.m_Inscriptions) {
    // The label comes first, then its value text, which holds the entry's own text until Fill
    // finds the parameter. The key is kept with a pointer to that value text.
    AddText(entry.m_sName, entry.m_First);
    m_ValueKeys.push_back({entry.m_sKey, AddText(entry.m_sText, entry.m_Second)});
  }

  // Added before the pictures, so Render draws the portrait beneath them.
  m_pPortrait = std::make_unique<CUnitWindow>(
      0.0f, 0.0f, Size(record.m_fUnitW, "the portrait's width"), Size(record.m_fUnitH, "the portrait's height"));
  AddObject(m_pPortrait.get(), Offset(record.m_fUnitX, "the portrait's x"), Offset(record.m_fUnitY, "the portrait's y"));

  const std::string& effect = record.m_Images.m_sName;
  for (const ST_IMAGE_RECT& image : record.m_Images.m_Entries) {
    const float x = Offset(image.m_fX, "a picture's x"), y = Offset(image.m_fY, "a picture's y");
    const float w = Size(image.m_fW, "a picture's width"), h = Size(image.m_fH, "a picture's height");
    // The first entry becomes the health bar and later ones plain pictures. A record without
    // pictures leaves m_pHealthBar null, which Fill checks.
    if (!m_pHealthBar) {
      m_pHealthBar = std::make_unique<CHealthBar>(effect, image.m_sName, w, h);
      AddObject(m_pHealthBar.get(), x, y);
      continue;
    }
    auto picture = std::make_unique<CMeshObject2DRes>(effect);
    picture->LoadTexture(image.m_sName, 0);
    picture->SetSize(w, h);
    AddObject(picture.get(), x, y);
    m_Pictures.push_back(std::move(picture));
  }
}

CRenderString* CUnitInfoWindow::AddText(const std::string& text, const ST_TEXT_DESC& desc) {
  const float x = Offset(desc.m_fX, "a text's x"), y = Offset(desc.m_fY, "a text's y");
  const float size = Size(desc.m_fSize, "a text's size");
  // The description's text is the colour texture; the positions are screen pixels (mode 2),
  // and the current text manager draws the strings.
  auto string = std::make_unique<CRenderString>(x, y, size, text, desc.m_sFont, Alignment(desc.m_cColor), 2,
                                                desc.m_sText, 1.0f, false, false);
  // The raw pointer stays good when m_Strings grows, because the vector then moves the unique_ptr
  // and not the string.
  CRenderString* raw = string.get();
  m_Strings.push_back(std::move(string));
  m_Texts.push_back({raw, x, y});
  return raw;
}

// Places the object at its bare offset for now and records that offset; SetCorner later adds the
// corner's origin. The object must be owned elsewhere, as m_Objects holds a plain pointer.
void CUnitInfoWindow::AddObject(CRenderObject2DRes* object, float x, float y) {
  object->SetPosition(x, y);
  object->UpdateNow();
  m_Objects.push_back({object, x, y});
}

// On a 1000 x 500 screen a cursor at (100, 100) is in the top left quadrant and gives 2, the
// bottom right corner. A cursor exactly on a middle line counts as right or bottom.
int CUnitInfoWindow::ChooseFirstCorner(float x, float y, float screenW, float screenH) {
  if (y < screenH * 0.5f) return x < screenW * 0.5f ? 2 : 3;
  return x < screenW * 0.5f ? 1 : 0;
}

int CUnitInfoWindow::ChooseShownCorner(float x, float y, float screenW, float screenH, int current) {
  // On a 1000 x 500 screen the zones are 400 x 200, so x from 400 to 600 or y from 200 to 300
  // keeps the current corner. This gap stops the panel from jumping when the cursor wavers about
  // the middle. As the share is below one half, zones cannot overlap and the order of the tests
  // does not matter.
  const float zoneW = screenW * CORNER_ZONE, zoneH = screenH * CORNER_ZONE;
  const bool left = x < zoneW, right = x > screenW - zoneW;
  const bool top = y < zoneH, bottom = y > screenH - zoneH;
  if (top && left) return 2;
  if (bottom && left) return 1;
  if (top && right) return 3;
  if (bottom && right) return 0;
  return current;
}

void CUnitInfoWindow::ComputeCorners(float screenW, float screenH, float w, float h, D3DXVECTOR2 corners[4]) {
  // A 200 x 100 panel on a 1024 x 768 screen gets right = 816 and bottom = 660.
  const float right = screenW - w - CORNER_MARGIN, bottom = screenH - h - CORNER_MARGIN;
  corners[0] = D3DXVECTOR2(CORNER_MARGIN, CORNER_MARGIN);
  corners[1] = D3DXVECTOR2(right, CORNER_MARGIN);
  corners[2] = D3DXVECTOR2(right, bottom);
  corners[3] = D3DXVECTOR2(CORNER_MARGIN, bottom);
}

void CUnitInfoWindow::SetCorner(int corner) {
  // NO_CORNER differs from the four real corners, so the first choice always moves the panel.
  // HidePanel keeps m_nCorner, so reopening in the same corner needs no move.
  if (corner == m_nCorner || corner < 0 || corner > 3) return;
  m_nCorner = corner;
  const D3DXVECTOR2 origin = m_Corners[corner];
  SetPosition(origin.x, origin.y);
  UpdateNow();
  for (const NUnitInfoWindow::ST_OBJ_BASE_POS& object : m_Objects) {
    object.m_pObject->SetPosition(origin.x + object.m_fX, origin.y + object.m_fY);
    object.m_pObject->UpdateNow();
  }
  for (const NUnitInfoWindow::ST_STRING_BASE_POS& text : m_Texts) {
    text.m_pString->SetPosition(origin.x + text.m_fX, origin.y + text.m_fY);
    text.m_pString->UpdateNow();
  }
}

// The creature must not be null; both callers test it. Recording it lets Update refill when the
// pointer changes rather than at every frame.
void CUnitInfoWindow::Fill(CTacticCreature* creature) {
  m_pShownCreature = creature;
  if (m_pNameText != nullptr) m_pNameText->SetText(creature->GetUnitName());
  m_pPortrait->SetCreature(creature);
  if (m_pHealthBar) m_pHealthBar->SetHealth(creature->GetLiveHealth(), creature->GetMaxHealth());
  const nScript::Table& params = creature->GetBattleParams();
  if (params.IsEmpty()) return;
  for (const NUnitInfoWindow::ST_VALUE_KEY& value : m_ValueKeys) {
    std::string text;
    if (FindValueText(params, value.m_sKey, text)) value.m_pValue->SetText(text);
  }
}

// The texts are not drawn by Render, so hiding the panel does not hide them; their own visibility
// has to be switched along with it.
void CUnitInfoWindow::ShowTexts(bool shown) {
  for (const NUnitInfoWindow::ST_STRING_BASE_POS& text : m_Texts) text.m_pString->SetVisible(shown);
}

void CUnitInfoWindow::HidePanel() {
  SetVisible(false);
  m_nRestCounter = 0;
  m_pShownCreature = nullptr;
  // Forgetting the creature and the count makes the panel wait the full delay again before it
  // reopens.
  m_pRestingOn = nullptr;
  m_bShown = false;
  ShowTexts(false);
}

void CUnitInfoWindow::FixedUpdate() {
  CTacticCreature* pointed = m_ppPointedCreature != nullptr ? *m_ppPointedCreature : nullptr;
  if (m_bShown) return;
  // Resting means resting on one creature: the count starts again at the next one.
  if (pointed != m_pRestingOn) {
    m_pRestingOn = pointed;
    m_nRestCounter = 0;
  }
  if (pointed == nullptr) return;
  // An invisible cursor pauses the count without clearing it.
  if (!m_pCursor->IsVisible()) return;
  ++m_nRestCounter;
  // The step is counted before the test, so a delay of 30 opens on the 30th counted step, and
  // delays of 0 and 1 both open on the first.
  if (m_nRestCounter < m_nDelay) return;
  m_bShown = true;
  SetVisible(true);
  ShowTexts(true);
  const D3DXVECTOR2* cursor = m_pCursor->GetPosition();
  SetCorner(ChooseFirstCorner(cursor->x, cursor->y, static_cast<float>(g_nScreenWidth),
                              static_cast<float>(g_nScreenHeight)));
  Fill(pointed);
}

void CUnitInfoWindow::Update(float elapsedMs) {
  CMeshObject2DRes::Update(elapsedMs);
  if (m_bShown) {
    CTacticCreature* pointed = m_ppPointedCreature != nullptr ? *m_ppPointedCreature : nullptr;
    if (pointed != nullptr) {
      const D3DXVECTOR2* cursor = m_pCursor->GetPosition();
      // Outside the zones this returns m_nCorner itself, and SetCorner then does nothing.
      SetCorner(ChooseShownCorner(cursor->x, cursor->y, static_cast<float>(g_nScreenWidth),
                                  static_cast<float>(g_nScreenHeight), m_nCorner));
      if (pointed != m_pShownCreature) Fill(pointed);
    } else {
      HidePanel();
    }
  }
  // Runs while the panel is hidden too.
  for (const NUnitInfoWindow::ST_OBJ_BASE_POS& object : m_Objects) object.m_pObject->Update(elapsedMs);
}

void CUnitInfoWindow::Render() {
  if (!m_bVisible) return;
  CMeshObject2DRes::Render();
  // Drawn in the order they were added, over the background: portrait, health bar, then the
  // pictures.
  for (const NUnitInfoWindow::ST_OBJ_BASE_POS& object : m_Objects) object.m_pObject->Render();
}
