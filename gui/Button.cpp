// The button with state pictures; its Lua methods are at the end.
#include "gui/Button.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/GameException.h"
#include "core/Singleton.h"
#include "gui/ButtonSound.h"
#include "gui/Cursor.h"
#include "gui/LuaArgs.h"
#include "gui/TopLayer.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// Builds a button from Lua arguments and keeps its own picture and its state pictures in step with
// hovering, disabling and contouring. The constructor reads the description table, creates the
// pictures and positions them; afterwards HitTest switches the selected picture, DoEnable and
// DoDisable the disabled one, and the two contour methods the contoured one. The button's own
// picture is switched off through m_bOwnShown, which only Render reads, and not through the
// element's visibility. A click may shift the button for a moment: OnClick starts the shift and
// Update takes it back.
[[noreturn]] void ThrowBadDescription(const char* key, const char* what) {
  THROW_GAME_EXCEPTION(std::string("Button.new: description.") + key + " " + what);
}

// {x, y, w, h, texture, [effect]} of a picture description; w and h 0 when missing.
struct ST_PICTURE {
  float x = 0, y = 0, w = 0, h = 0;
  std::string texture;
  std::string effect = Image::DEFAULT_EFFECT;
};

// Position and texture are required and throw when they have another type. The other elements fall
// back to defaults, and the Lua type decides: a width written as the string "50" counts as missing
// and becomes 0.
ST_PICTURE ReadPicture(const nScript::Table& t, const char* key) {
  ST_PICTURE p;
  if (t.GetType(1) != LUA_TNUMBER || t.GetType(2) != LUA_TNUMBER) ThrowBadDescription(key, "needs numbers x and y");
  if (t.GetType(5) != LUA_TSTRING) ThrowBadDescription(key, "needs a texture name (element 5)");
  p.x = t.GetNumber(1);
  p.y = t.GetNumber(2);
  p.w = t.GetType(3) == LUA_TNUMBER ? t.GetNumber(3) : 0.0f;
  p.h = t.GetType(4) == LUA_TNUMBER ? t.GetNumber(4) : 0.0f;
  p.texture = t.GetString(5);
  if (t.GetType(6) == LUA_TSTRING) p.effect = t.GetString(6);
  return p;
}

}  // namespace

Button::Button(nScript::TableGet& args) : Image(ST_DEFER{}) {
  m_vPos = D3DXVECTOR2(RequireNumber(args, 1), RequireNumber(args, 2));
  // A true argument 7 keeps the button in its first collector. The same choice is passed on to the
  // state pictures, so they are moved to the top layer exactly when the button is.
  const bool onTop = !(HasArg(args, 7) && static_cast<bool>(args[7]));
  if (onTop) MoveToTopLayer(this);
  if (!IsArgOf(args, 4, LUA_TTABLE)) THROW_GAME_EXCEPTION("Button.new: argument 4 must be a table");
  const nScript::Table description = args.GetTable(4);
  if (description.GetType("Normal") != LUA_TTABLE) ThrowBadDescription("Normal", "is missing");
  const ST_PICTURE normal = ReadPicture(description.GetTable("Normal"), "Normal");
  Init(normal.x, normal.y, normal.w, normal.h, normal.texture, normal.effect);
  m_vNormalOffset = D3DXVECTOR2(normal.x, normal.y);

  std::string mode = StringArg(args, 3, "");
  // The mode is compared without regard to case, so "Alpha" works too. The unsigned char parameter
  // matters, as tolower is undefined for negative values. With another mode the mask stays empty
  // and the whole rectangle is hit.
  std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return std::tolower(c); });
  if (mode == "alpha") m_Mask.Build(m_pTexture);

  m_pSelected = MakeStatePicture(description, "Selected", m_vSelectedOffset, m_bHideOnSelect, true, onTop);
  m_pDisabled = MakeStatePicture(description, "Disabled", m_vDisabledOffset, m_bHideOnDisable, false, onTop);
  m_pContured = MakeStatePicture(description, "Contured", m_vConturedOffset, m_bHideOnContour, false, onTop);

  // The default click sound is used only when there is no Sounds table. Within a table, an entry
  // that is missing or not a string leaves that sound null, the click sound included.
  if (description.GetType("Sounds") == LUA_TTABLE) {
    const nScript::Table sounds = description.GetTable("Sounds");
    if (sounds.GetType(1) == LUA_TSTRING) m_pClickSound = LoadButtonSound(sounds.GetString(1));
    if (sounds.GetType(2) == LUA_TSTRING) m_pEnterSound = LoadButtonSound(sounds.GetString(2));
  } else {
    m_pClickSound = LoadButtonSound(DEFAULT_CLICK_SOUND);
  }
  AddClickFromArgs(*this, args, 5, 6);
  // Init was given the Normal offset as a position. The real position is set last, once the state
  // pictures exist, so that they can be placed with the button.
  SetPosition(m_vPos.x, m_vPos.y);
  UpdateNow();
}

// The picture is created at its bare offset and hidden; ApplyPosition later adds the button's
// position. Element 7 sets the hide flag, which keeps its old value when the whole table is
// missing.
Image* Button::MakeStatePicture(const nScript::Table& description, const char* key, D3DXVECTOR2& offset, bool& hide,
                                bool required, bool onTop) {
  if (description.GetType(key) != LUA_TTABLE) {
    if (required) ThrowBadDescription(key, "is missing");
    return nullptr;
  }
  const nScript::Table t = description.GetTable(key);
  const ST_PICTURE p = ReadPicture(t, key);
  auto* picture = new Image(p.x, p.y, p.w, p.h, p.texture, p.effect);
  if (onTop) MoveToTopLayer(picture);
  offset = D3DXVECTOR2(p.x, p.y);
  hide = t.GetType(7) != LUA_TNIL && t.GetBool(7);
  picture->Hide();
  return picture;
}

Button::~Button() noexcept(false) {
  // Pictures that joined no scene (none was current) have no other owner.
  for (Image* picture : {m_pSelected, m_pDisabled, m_pContured})
    if (picture != nullptr && picture->m_pCollector == nullptr) delete picture;
}

void Button::ApplyPosition() {
  if (m_pSelected != nullptr)
    m_pSelected->SetPosition(m_vPosition.x + m_vSelectedOffset.x, m_vPosition.y + m_vSelectedOffset.y);
  if (m_pDisabled != nullptr)
    m_pDisabled->SetPosition(m_vPosition.x + m_vDisabledOffset.x, m_vPosition.y + m_vDisabledOffset.y);
  if (m_pContured != nullptr)
    m_pContured->SetPosition(m_vPosition.x + m_vConturedOffset.x, m_vPosition.y + m_vConturedOffset.y);
  // The Normal offset enters only the drawing matrix, not m_vPosition. The half pixel lines texels
  // up with pixels, as Direct3D 9 puts pixel centres at whole coordinates: position 100 and offset
  // 10 give 109.5.
  D3DXMatrixTranslation(&m_mTranslation, m_vPosition.x + m_vNormalOffset.x - 0.5f,
                        m_vPosition.y + m_vNormalOffset.y - 0.5f, 0.0f);
  m_bPositionDirty = false;
  m_bTransformChanged = true;
}

void Button::Render() {
  if (m_bOwnShown) Image::Render();
}

// A hit changes the cursor and the pictures only when setCursor is true, whereas a miss puts an
// enabled button's pictures back in either case.
bool Button::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  const bool hit =
      InsideRect(point) && m_Mask.Hit(point.x - GetHitOrigin().x, point.y - GetHitOrigin().y, m_vSize.x, m_vSize.y);
  if (hit) {
    if (!setCursor) return true;
    // A disabled button still counts as hit, but its selected picture is not shown.
    if (!m_bEnabled) {
      CSingleton<CCursor>::Instance()->SetState("NoChange");
      return true;
    }
    CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
    if (m_bHideOnSelect) m_bOwnShown = false;
    if (m_pSelected != nullptr) m_pSelected->Show();
    return true;
  }
  // Skipped for a disabled button, where restoring m_bOwnShown could bring back the picture that
  // DoDisable has hidden.
  if (m_bEnabled) {
    if (m_bHideOnSelect) m_bOwnShown = true;
    if (m_pSelected != nullptr) m_pSelected->Hide();
  }
  return false;
}

void Button::OnClick() {
  if (!m_bEnabled) return;
  iGUIElement::OnClick();
  // The click's listener may have asked for the button's deletion; it is then neither moved nor
  // heard.
  if (m_bDeletePending) return;
  // A click during a running shift must not start another: with an offset of 5, two shifts would
  // add up to 10 while Update takes back only 5.
  if (m_bDownOnClick && m_fDownLeft <= 0.0f) {
    m_fDownLeft = m_fDownTime;
    Move(m_vDownOffset.x, m_vDownOffset.y);
  }
  PlayButtonSound(m_pClickSound);
}

void Button::OnMouseEnter() {
  iGUIElement::OnMouseEnter();
  PlayButtonSound(m_pEnterSound);
}

void Button::Update(float elapsedMs) {
  if (m_fDownLeft > 0.0f) {
    m_fDownLeft -= elapsedMs;
    // With 100 ms and frames of 40 ms the rest goes 60, 20, -20, so the button returns in the
    // third frame.
    if (m_fDownLeft <= 0.0f) {
      Move(-m_vDownOffset.x, -m_vDownOffset.y);
      m_fDownLeft = 0.0f;
    }
  }
  Image::Update(elapsedMs);
}

void Button::Show() {
  if (m_bEnabled)
    Image::Show();
  else if (m_pDisabled != nullptr)
    m_pDisabled->Show();
}

void Button::Hide() {
  Image::Hide();
  if (m_pSelected != nullptr) m_pSelected->Hide();
  if (m_pDisabled != nullptr) m_pDisabled->Hide();
}

// The result is the number of values handed back to Lua, here none.
int Button::Enable(nScript::TableGet& /*args*/) {
  DoEnable();
  return 0;
}

void Button::DoEnable() {
  m_bEnabled = true;
  if (m_pDisabled != nullptr) m_pDisabled->Hide();
  if (m_bHideOnDisable) m_bOwnShown = true;
}

int Button::Disable(nScript::TableGet& /*args*/) {
  DoDisable();
  return 0;
}

// Hover, press and tooltip marks are dropped as well, so none of them is carried over to the time
// when the button is enabled again.
void Button::DoDisable() {
  m_bEnabled = false;
  m_bHovered = false;
  m_bPressed = false;
  m_bToolTipHover = false;
  if (m_bHideOnDisable) {
    m_bOwnShown = false;
    if (m_pSelected != nullptr) m_pSelected->Hide();
  }
  if (m_pDisabled != nullptr) m_pDisabled->Show();
}

// Contouring is independent of enabling: it changes the pictures and its own flag, and the button
// goes on taking clicks.
int Button::LuaConture(nScript::TableGet& /*args*/) {
  m_bContured = true;
  if (m_bHideOnContour) m_bOwnShown = false;
  if (m_pContured != nullptr) m_pContured->Show();
  return 0;
}

int Button::LuaUnconture(nScript::TableGet& /*args*/) {
  m_bContured = false;
  if (m_bHideOnContour) m_bOwnShown = true;
  if (m_pContured != nullptr) m_pContured->Hide();
  return 0;
}

// Each call sets all the values anew. With only true given, the shift is 5 by 5 for 100 ms, not
// the 10 by 10 for 300 ms that the fields start with.
int Button::LuaNeedDownOnClick(nScript::TableGet& args) {
  m_bDownOnClick = static_cast<bool>(args[1]);
  m_vDownOffset = D3DXVECTOR2(NumberArg(args, 2, 5.0f), NumberArg(args, 3, 5.0f));
  m_fDownTime = NumberArg(args, 4, 100.0f);
  return 0;
}

int Button::LuaContured(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bContured;
  return out.m_nCount;
}

// The null pair marks the end of the table, as no length is passed along.
const ST_LUA_METHOD<Button>* Button::LuaMethods() {
  static const ST_LUA_METHOD<Button> methods[] = {{"Conture", &Button::LuaConture},
                                                  {"Unconture", &Button::LuaUnconture},
                                                  {"NeedDownOnClick", &Button::LuaNeedDownOnClick},
                                                  {"Contured", &Button::LuaContured},
                                                  {nullptr, nullptr}};
  return methods;
}

void RegisterButtonClass() { CLuaClass<Button>::Register("Button"); }

}  // namespace nGUI
