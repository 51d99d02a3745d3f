#pragma once
// A unit icon for a troop: below the picture it shows how many units the troop has, plus a
// pending change that scripts add to or subtract from and then apply or cancel. While a change
// is pending the count shows in the "added" colour. The hero's troop never shows its count,
// and neither does a troop of no units.
//
// Lua class "TroopIcon": the UnitIcon methods, then AddUnits, SubUnits, Apply, Cancel,
// Changed, Filled, Empty, Clear, GetQn, IsHeroIcon and Liter (SetTroop is its own).
// TroopIcon.new(x, y, description, troop, callbacks, [function], liter); the description
// adds numUnitText {_, offsetY, size, font, align, colourTex, alpha, [selfDrawn]} and
// addedColorTex.
#include <string>

#include "gui/ElementRef.h"
#include "gui/Text.h"
#include "gui/UnitIcon.h"

namespace nGUI {

class TroopIcon : public UnitIcon {
 public:
  using LuaBase = UnitIcon;
  static const ST_LUA_METHOD<TroopIcon>* LuaMethods();
  static constexpr const char* TROOP_CAMERA = "IconCamera";
  static constexpr const char* HERO_UNIT = "Hero";
  // A troop holds at most this many units.
  static constexpr int FULL_TROOP = 10;

  explicit TroopIcon(nScript::TableGet& args);
  ~TroopIcon() noexcept(false) override;

  void Push() override { CLuaClass<TroopIcon>::Push(this); }

  void Show() override;
  void Hide() override;
  void ApplyPosition() override;
  void BeginDrag() override;
  // SetTroop(troop, [camera key = "IconCamera"]).
  int SetTroop(nScript::TableGet& args) override;

  // The count's text and colour from the count and the pending change.
  void RefreshCount();

  int LuaAddUnits(nScript::TableGet& args);
  int LuaSubUnits(nScript::TableGet& args);
  int LuaApply(nScript::TableGet& args);
  int LuaCancel(nScript::TableGet& args);
  int LuaChanged(nScript::TableGet& args);
  int LuaFilled(nScript::TableGet& args);
  int LuaEmpty(nScript::TableGet& args);
  int LuaClear(nScript::TableGet& args);
  int LuaGetQn(nScript::TableGet& args);
  int LuaIsHeroIcon(nScript::TableGet& args);
  int LuaLiter(nScript::TableGet& args);

  Text* GetCountText() const { return m_pCountText.Get(); }

  float m_fCountOffsetY = 0.0f;
  std::string m_sAddedColorTex;
  std::string m_sColorTex;
  int m_nCount = 0;
  int m_nPending = 0;
  bool m_bHero = false;
  std::string m_sLiter;

 private:
  // Where the count's string is anchored: centred under the picture.
  D3DXVECTOR2 CountPosition() const;
  void ClearUnit();

  CElementRef<Text> m_pCountText;
};

// Registers the Lua class "TroopIcon" (the engine's class list calls it).
void RegisterTroopIconClass();

}  // namespace nGUI
