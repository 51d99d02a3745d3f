#pragma once
// The base of every screen element that scripts create and drive. It turns the mouse into four
// element events (click, double click, mouse enter, mouse leave), each a listener list called
// newest first; it shows a tooltip element once the cursor has rested over it for 100 ms, repeats
// clicks while the left button is held over it, and gives every element the Lua method set
// "GUIElement". Positions are screen pixels relative to the current GUI scene's offset. The base
// draws nothing and is never hit: subclasses supply Render and HitTest (which sets the cursor state
// m_sCursorState when it is hit and asked to).
//
// An element made by native code (and by the Lua constructors of the subclasses) joins the current
// GUI scene's collector, which owns it; with no GUI scene current it joins the host scene, when a
// scene that is not a GUI screen (the world map) builds its overlay; GUIElement.new makes one that
// joins nothing.
#include <cstdint>
#include <string>

#include "core/Event.h"
#include "core/EventInfo.h"
#include "core/NullInfo.h"
#include "core/Scene.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject2DRes.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

namespace nGUI {

class iGUIElement;

// The argument of the four element events: the element that raised it, given to Lua as the
// element's own object.
class ElementEventInfo : public nEvent::iEventInfo {
 public:
  explicit ElementEventInfo(iGUIElement* element) : m_pElement(element) {}
  void Push(nEvent::iEventArgs& args) const override;

  iGUIElement* m_pElement;
};

using ElementEvent = nEvent::Event<ElementEventInfo>;

class iGUIElement : public CRenderObject2DRes, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<iGUIElement>* LuaMethods();
  // Set by a scene that is not a GUI screen while its scripts build its overlay (and cleared
  // after): elements made meanwhile, with no GUI scene current, join it and are drawn, updated
  // and deleted by it.
  static inline CScene* s_pHostScene = nullptr;

  // Clicks closer than this to the last click (ms) are double clicks.
  static constexpr float DOUBLE_CLICK_MS = 300.0f;
  // The cursor rests this long (ms) before the tooltip shows.
  static constexpr float TOOLTIP_DELAY_MS = 100.0f;
  // Held this long (ms) the button starts repeating, then clicks every REPEAT_PERIOD_MS.
  static constexpr float REPEAT_DELAY_MS = 200.0f;
  static constexpr float REPEAT_PERIOD_MS = 100.0f;
  // The tooltip's offset from the cursor, right and down, in pixels.
  static constexpr float TOOLTIP_OFFSET = 28.0f;

  // Joins the current GUI scene's collector (owned) when there is one.
  iGUIElement();
  // GUIElement.new: the same, but the element joins no scene.
  explicit iGUIElement(nScript::TableGet& args);
  ~iGUIElement() noexcept(false) override;

  void Push() override { CLuaClass<iGUIElement>::Push(this); }

  void Update(float elapsedMs) override;
  // Only sets the device's world transform; subclasses draw.
  void Render() override;
  // The 2D composition, then the hit origin (scene offset + position, truncated, - 0.5; no
  // offset for an element placed on the screen itself).
  void ComposeTransform() override;

  virtual int Enable(nScript::TableGet& args);
  virtual void DoEnable() {}
  virtual int Disable(nScript::TableGet& args);
  virtual void DoDisable() {}
  virtual bool ReservedQuery() { return false; }
  // point: the cursor in screen pixels. A hit subclass sets the cursor state when asked to.
  virtual bool HitTest(const D3DXVECTOR2& point, bool setCursor);
  virtual void OnClick();
  virtual void OnDoubleClick();
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();

  // Listener of the global left-button-up event.
  void OnLeftButtonUp(nEvent::NullInfo& info);

  // The tooltip while it still lives (null once it has been deleted).
  iGUIElement* GetToolTip() const;
  // Keeps the element as this one's tooltip (not owned) and hides it; null clears it.
  void SetToolTip(iGUIElement* toolTip);
  const D3DXVECTOR2& GetHitOrigin() const { return m_vHitOrigin; }

  // The "GUIElement" method set.
  int LuaShow(nScript::TableGet& args);
  int LuaHide(nScript::TableGet& args);
  int LuaType(nScript::TableGet& args);
  int LuaWidth(nScript::TableGet& args);
  int LuaHeight(nScript::TableGet& args);
  int LuaSetEvent(nScript::TableGet& args);
  int LuaSetToolTip(nScript::TableGet& args);
  int LuaSubscribeOnDoubleClick(nScript::TableGet& args);
  int LuaSetCursorStateOnEnter(nScript::TableGet& args);
  int LuaDisableRepeatClick(nScript::TableGet& args);

  ElementEvent m_ClickListeners;
  ElementEvent m_DoubleClickListeners;
  ElementEvent m_EnterListeners;
  ElementEvent m_LeaveListeners;
  std::string m_sType;
  bool m_bHovered = false;
  bool m_bPressed = false;
  float m_fHoldTime = 0.0f;
  bool m_bRepeating = false;
  float m_fClickTime = 10000.0f;
  bool m_bToolTipHover = false;
  float m_fToolTipTime = 0.0f;
  std::string m_sCursorState = "Use";
  bool m_bRepeatClick = true;
  // Placed in screen pixels, whatever the scene's offset: tooltips (they follow the cursor),
  // their backgrounds and the on-screen messages.
  bool m_bScreenPlaced = false;

 protected:
  // Raises the event with this element as its information.
  void RaiseEvent(ElementEvent& event);

 private:
  void Init(bool joinScene);
  void ShowToolTip(iGUIElement* toolTip);
  void UpdateToolTip(float elapsedMs);
  void UpdateButtons();
  void UpdateRepeat(float elapsedMs);

  // The tooltip, held weakly: it is followed only while its script slot still holds it.
  iGUIElement* m_pToolTip = nullptr;
  std::uint32_t m_nToolTipSlot = 0;
  std::uint32_t m_nToolTipGeneration = 0;
  D3DXVECTOR2 m_vHitOrigin{0, 0};
};

// The tooltip an element last showed or hid; cleared when that tooltip is deleted.
inline iGUIElement* s_pShownToolTip = nullptr;
// The drag object while a drag is in progress (not owned; its owner clears it).
inline iGUIElement* s_pDragObject = nullptr;

// Registers the Lua class "GUIElement" (the engine's class list calls it).
void RegisterGUIElementClass();

}  // namespace nGUI
