/*
 * Extends the unit icon with a number under its picture. The number is the sum of an applied count
 * and a pending change, and scripts work on the pending part until Apply merges it or Cancel drops
 * it. Each method that changes the count, the pending change or the hero flag must call
 * RefreshCount afterwards, since the text is not derived anywhere else. The count's text is a
 * separate element, so showing, hiding, placing and deleting the icon are passed on to it by hand.
 */
#include "gui/TroopIcon.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "gui/LuaArgs.h"
#include "gui/TroopIconDragDroper.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// Counts come from scripts: sums are kept inside the int range instead of overflowing.
int SaturatingAdd(int a, int b) {
  // The sum is formed in 64 bits, where two ints cannot overflow: 2147483647 + 1 is then clamped
  // back to 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

// The type of argument 3 is tested first, so GetTable is not called on something that is not a
// table.
nScript::Table NumUnitText(const nScript::TableGet& args) {
  if (!IsArgOf(args, 3, LUA_TTABLE) || args.GetTable(3).GetType("numUnitText") != LUA_TTABLE)
    THROW_GAME_EXCEPTION("TroopIcon.new: description.numUnitText must be a table");
  return args.GetTable(3).GetTable("numUnitText");
}

// A number is accepted as a string too; any other type, a missing entry included, gives the
// default.
std::string StringAt(const nScript::Table& table, int index, const char* byDefault) {
  const int type = table.GetType(index);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? table.GetString(index) : std::string(byDefault);
}

nScript::Table IconCamera(const nScript::Table& unit) {
  if (unit.GetType(TroopIcon::TROOP_CAMERA) != LUA_TTABLE)
    THROW_GAME_EXCEPTION(std::string("TroopIcon: the unit table has no camera table ") + TroopIcon::TROOP_CAMERA);
  return unit.GetTable(TroopIcon::TROOP_CAMERA);
}

}  // namespace

// The base constructor has already read the troop, found its unit and built the viewport with the
// plain icon's camera. What follows adds the count and changes the camera.
TroopIcon::TroopIcon(nScript::TableGet& args) : UnitIcon(args) {
  m_sType = "TroopIcon";
  const nScript::Table numText = NumUnitText(args);
  if (numText.GetType(4) != LUA_TSTRING) THROW_GAME_EXCEPTION("TroopIcon.new: numUnitText[4] must be a font name");
  // Must be read before CountPosition is called below, which uses it.
  m_fCountOffsetY = numText.GetNumber(2, 0.0f);
  const std::string align = StringAt(numText, 5, "<");
  m_sColorTex = StringAt(numText, 6, "colorWhiteBlue.tga");
  const bool selfDrawn = numText.GetType(8) == LUA_TBOOLEAN && numText.GetBool(8);
  const D3DXVECTOR2 at = CountPosition();
  // Starts with an empty string; RefreshCount fills it in once the troop's count is known. An
  // empty alignment string falls back to '<', so align[0] is read only when there is a character.
  m_pCountText.Set(new Text(at.x, at.y, numText.GetNumber(3, 0.0f), std::string(), numText.GetString(4),
                            align.empty() ? '<' : align[0], m_sColorTex, numText.GetNumber(7, 1.0f), selfDrawn));
  const nScript::Table description = args.GetTable(3);
  if (description.GetType("addedColorTex") == LUA_TSTRING) m_sAddedColorTex = description.GetString("addedColorTex");
  m_nPending = 0;
  if (!m_Unit.IsEmpty()) {
    // Replaces the camera chosen by the base constructor. An icon without a unit has no camera
    // table to read, hence the check around it.
    if (Viewport* viewport = GetViewport()) viewport->SetCameraInfo(IconCamera(m_Unit));
  }
  if (!m_Troop.IsEmpty()) {
    m_nCount = TruncateToInt(m_Troop.GetNumber("Qn", 0.0f));
    m_bHero = m_Troop.GetType("Unit") == LUA_TSTRING && m_Troop.GetString("Unit") == HERO_UNIT;
  }
  RefreshCount();
  m_sLiter = StringArg(args, 7, "");
  UpdateNow();
}

// The reference may already be null if the text was deleted elsewhere; deleting null does nothing.
TroopIcon::~TroopIcon() noexcept(false) { delete m_pCountText.Get(); }

// An icon at (100, 50) of size 64 x 64 with an offset of 4 gives (132, 118).
D3DXVECTOR2 TroopIcon::CountPosition() const {
  return D3DXVECTOR2(m_vPosition.x + m_vSize.x * 0.5f, m_vPosition.y + m_vSize.y + m_fCountOffsetY);
}

// A count of 5 with 3 pending shows "8" in the added colour. With -5 pending the sum is 0 and the
// text is empty, just as it is for the hero whatever the sum.
void TroopIcon::RefreshCount() {
  Text* text = m_pCountText.Get();
  if (text == nullptr) return;
  text->SetColorTex(m_nPending != 0 ? m_sAddedColorTex : m_sColorTex);
  const int shown = SaturatingAdd(m_nCount, m_nPending);
  // Signed: a subtraction past zero shows as a negative count, not as a huge one.
  text->SetText(shown == 0 || m_bHero ? std::string() : std::to_string(shown));
}

// Drops the unit and empties the picture only. The troop table and the count stay, so a caller
// that wants them reset does it itself.
void TroopIcon::ClearUnit() {
  m_Unit = nScript::Table();
  if (Viewport* viewport = GetViewport()) viewport->SetUnit(nScript::Table(), TROOP_CAMERA, Viewport::DEFAULT_ANIMATION);
}

void TroopIcon::Show() {
  UnitIcon::Show();
  if (Text* text = m_pCountText.Get()) text->Show();
}

void TroopIcon::Hide() {
  UnitIcon::Hide();
  if (Text* text = m_pCountText.Get()) text->Hide();
}

// The base class goes first; the count is then anchored to the icon's current position.
void TroopIcon::ApplyPosition() {
  UnitIcon::ApplyPosition();
  if (Text* text = m_pCountText.Get()) {
    text->SetPositionV(CountPosition());
    text->UpdateNow();
  }
}

// The drag object uses both the viewport and the count's text without checking them, so no drag
// starts when either is gone.
void TroopIcon::BeginDrag() {
  Viewport* viewport = GetViewport();
  Text* text = m_pCountText.Get();
  if (viewport == nullptr || text == nullptr) return;
  StartDrag(new TroopIconDragDroper(this, viewport, text));
}

int TroopIcon::SetTroop(nScript::TableGet& args) {
  const nScript::Table troop = IsArgOf(args, 1, LUA_TTABLE) ? args.GetTable(1) : nScript::Table();
  const std::string cameraKey = StringArg(args, 2, TROOP_CAMERA);
  if (troop.IsEmpty()) {
    m_Troop = troop;
    ClearUnit();
    m_bHero = false;
    m_nCount = 0;
  } else {
    // UnitOfTroop throws on a bad troop. Calling it before the assignments leaves the icon's old
    // troop, unit and count in place in that case.
    const nScript::Table unit = UnitOfTroop(troop);
    m_Troop = troop;
    m_bHero = troop.GetString("Unit") == HERO_UNIT;
    m_Unit = unit;
    if (Viewport* viewport = GetViewport()) viewport->SetUnit(unit, cameraKey, Viewport::DEFAULT_ANIMATION);
    m_nCount = TruncateToInt(troop.GetNumber("Qn", 0.0f));
  }
  RefreshCount();
  return 0;
}

// Touches the pending change only; GetQn keeps returning the old count until Apply.
int TroopIcon::LuaAddUnits(nScript::TableGet& args) {
  m_nPending = SaturatingAdd(m_nPending, TruncateToInt(RequireNumber(args, 1)));
  RefreshCount();
  return 0;
}

int TroopIcon::LuaSubUnits(nScript::TableGet& args) {
  // Negated as a 64-bit value: the most negative int has no int negation.
  const std::int64_t n = TruncateToInt(RequireNumber(args, 1));
  // With 2 pending, subtracting 5 leaves -3, and a count of 10 then shows as 7.
  m_nPending = static_cast<int>(std::clamp<std::int64_t>(m_nPending - n, INT_MIN, INT_MAX));
  RefreshCount();
  return 0;
}

// The number shown stays the same, but its colour goes back to normal. The new count is kept in
// the icon and not written to the troop table's Qn.
int TroopIcon::LuaApply(nScript::TableGet& /*args*/) {
  m_nCount = SaturatingAdd(m_nCount, m_nPending);
  m_nPending = 0;
  RefreshCount();
  return 0;
}

int TroopIcon::LuaCancel(nScript::TableGet& /*args*/) {
  m_nPending = 0;
  RefreshCount();
  // With no applied units left, the picture has nothing to stand for and is emptied as well.
  if (m_nCount == 0) ClearUnit();
  return 0;
}

int TroopIcon::LuaChanged(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << (m_nPending > 0);
  return out.m_nCount;
}

// The pending change counts too: 8 units with 2 pending are a full troop.
int TroopIcon::LuaFilled(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << (SaturatingAdd(m_nCount, m_nPending) == FULL_TROOP);
  return out.m_nCount;
}

int TroopIcon::LuaEmpty(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << (SaturatingAdd(m_nCount, m_nPending) == 0);
  return out.m_nCount;
}

int TroopIcon::LuaClear(nScript::TableGet& /*args*/) {
  m_nCount = 0;
  RefreshCount();
  return 0;
}

// The applied count alone, without the pending change, unlike Filled and Empty.
int TroopIcon::LuaGetQn(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_nCount;
  return out.m_nCount;
}

int TroopIcon::LuaIsHeroIcon(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bHero;
  return out.m_nCount;
}

int TroopIcon::LuaLiter(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_sLiter;
  return out.m_nCount;
}

// SetTroop is virtual, so this entry and the one of the same name in the UnitIcon table both reach
// the override on a troop icon.
const ST_LUA_METHOD<TroopIcon>* TroopIcon::LuaMethods() {
  static const ST_LUA_METHOD<TroopIcon> methods[] = {{"AddUnits", &TroopIcon::LuaAddUnits},
                                                     {"SubUnits", &TroopIcon::LuaSubUnits},
                                                     {"Apply", &TroopIcon::LuaApply},
                                                     {"Cancel", &TroopIcon::LuaCancel},
                                                     {"Changed", &TroopIcon::LuaChanged},
                                                     {"Filled", &TroopIcon::LuaFilled},
                                                     {"Empty", &TroopIcon::LuaEmpty},
                                                     {"Clear", &TroopIcon::LuaClear},
                                                     {"SetTroop", &TroopIcon::SetTroop},
                                                     {"GetQn", &TroopIcon::LuaGetQn},
                                                     {"IsHeroIcon", &TroopIcon::LuaIsHeroIcon},
                                                     {"Liter", &TroopIcon::LuaLiter},
                                                     {nullptr, nullptr}};
  return methods;
}

void RegisterTroopIconClass() { CLuaClass<TroopIcon>::Register("TroopIcon"); }

}  // namespace nGUI
