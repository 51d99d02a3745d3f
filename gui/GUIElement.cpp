// The element base: mouse events, tooltip, auto-repeat. The Lua method set is in GUIElementLua.cpp.
#include "gui/GUIElement.h"

#include <cmath>

#include "core/Input.h"
#include "core/InputEvents.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "script/LuaClassBase.h"

namespace nGUI {

void ElementEventInfo::Push(nEvent::iEventArgs& args) const { args.PushObject(m_pElement); }

iGUIElement::iGUIElement() { Init(true); }

iGUIElement::iGUIElement(nScript::TableGet& /*args*/) { Init(false); }

void iGUIElement::Init(bool joinScene) {
  if (joinScene && GUIScene::s_pCurrent != nullptr)
    GUIScene::s_pCurrent->AddObject(this);
  else if (joinScene && s_pHostScene != nullptr)
    s_pHostScene->AddObject(this);
  g_evLeftUp.Subscribe(this, &iGUIElement::OnLeftButtonUp);
}

iGUIElement::~iGUIElement() noexcept(false) {
  g_evLeftUp.RemoveListener(this, &iGUIElement::OnLeftButtonUp);
  iGUIElement* toolTip = GetToolTip();
  if (s_pShownToolTip == this || (toolTip != nullptr && s_pShownToolTip == toolTip)) s_pShownToolTip = nullptr;
  if (s_pDragObject == this) s_pDragObject = nullptr;
  m_ClickListeners.Clear();
  m_DoubleClickListeners.Clear();
  m_EnterListeners.Clear();
  m_LeaveListeners.Clear();
}

iGUIElement* iGUIElement::GetToolTip() const {
  return Exists(m_pToolTip, m_nToolTipSlot, m_nToolTipGeneration) ? m_pToolTip : nullptr;
}

void iGUIElement::SetToolTip(iGUIElement* toolTip) {
  m_pToolTip = toolTip;
  m_nToolTipSlot = toolTip != nullptr ? toolTip->m_nScriptSlot : 0;
  m_nToolTipGeneration = toolTip != nullptr ? toolTip->m_nScriptGeneration : 0;
  if (toolTip != nullptr) toolTip->Hide();
}

void iGUIElement::ComposeTransform() {
  CRenderObject2DRes::ComposeTransform();
  D3DXVECTOR2 offset(0, 0);
  if (GUIScene::s_pCurrent != nullptr && !m_bScreenPlaced) offset = GUIScene::s_pCurrent->GetOffset();
  m_vHitOrigin.x = std::trunc(offset.x + m_vPosition.x) - 0.5f;
  m_vHitOrigin.y = std::trunc(offset.y + m_vPosition.y) - 0.5f;
  // Elements are placed relative to the screen's offset: they are drawn where they are hit.
  m_mWorld._41 += offset.x;
  m_mWorld._42 += offset.y;
}

void iGUIElement::Render() { SetWorldTransform(); }

int iGUIElement::Enable(nScript::TableGet& /*args*/) { return 0; }

int iGUIElement::Disable(nScript::TableGet& /*args*/) { return 0; }

bool iGUIElement::HitTest(const D3DXVECTOR2& /*point*/, bool /*setCursor*/) { return false; }

void iGUIElement::Update(float elapsedMs) {
  m_fClickTime += elapsedMs;
  if (!IsVisible()) return;
  CRenderObject2DRes::Update(elapsedMs);

  // A listener may delete this element (a script's delete of it): the deletion waits until the
  // events of this update are done, and nothing more is done for a deleted element.
  CLuaClassBase::CallScope scope(this);
  try {
    const D3DXVECTOR2 cursor = *CSingleton<CCursor>::Instance()->GetPosition();
    const bool hit = HitTest(cursor, true);
    if (hit && !m_bHovered) {
      m_bHovered = true;
      OnMouseEnter();
    } else if (!hit && m_bHovered) {
      m_bHovered = false;
      m_bPressed = false;
      OnMouseLeave();
    }
    if (!m_bDeletePending) UpdateToolTip(elapsedMs);
    if (!m_bDeletePending) UpdateButtons();
    if (!m_bDeletePending) UpdateRepeat(elapsedMs);
  } catch (...) {
    scope.End();
    throw;
  }
  scope.End();
}

void iGUIElement::UpdateToolTip(float elapsedMs) {
  iGUIElement* toolTip = GetToolTip();
  if (!CSingleton<CInput>::Instance()->IsMouseMoved()) {
    if (!m_bToolTipHover) return;
    m_fToolTipTime += elapsedMs;
    if (m_fToolTipTime >= TOOLTIP_DELAY_MS && toolTip != nullptr && toolTip->IsHidden()) ShowToolTip(toolTip);
    return;
  }
  if (m_bToolTipHover && toolTip != nullptr && m_fToolTipTime >= TOOLTIP_DELAY_MS) {
    ShowToolTip(toolTip);  // it follows the cursor
    return;
  }
  m_fToolTipTime = 0.0f;
  if (toolTip != nullptr && toolTip->IsVisible()) {
    s_pShownToolTip = toolTip;
    toolTip->Hide();
  }
}

void iGUIElement::ShowToolTip(iGUIElement* toolTip) {
  if (s_pShownToolTip != nullptr) s_pShownToolTip->Hide();
  s_pShownToolTip = toolTip;
  const D3DXVECTOR2 cursor = *CSingleton<CCursor>::Instance()->GetPosition();
  toolTip->SetPosition(cursor.x + TOOLTIP_OFFSET, cursor.y + TOOLTIP_OFFSET);
  toolTip->Show();
  toolTip->UpdateNow();
}

void iGUIElement::UpdateButtons() {
  const CSimpleStack<NInput::E_BC_TYPE>& buttons = CSingleton<CInput>::Instance()->m_Buttons;
  for (std::size_t i = 0; i < buttons.GetCount() && !m_bDeletePending; ++i) {
    if (buttons[i] == NInput::BC_LEFT_DOWN && m_bHovered) {
      m_bPressed = true;
      m_fHoldTime = 0.0f;
      m_bRepeating = false;
      OnClick();
    } else if (buttons[i] == NInput::BC_LEFT_UP && m_bHovered) {
      m_bPressed = false;
    }
  }
}

void iGUIElement::UpdateRepeat(float elapsedMs) {
  if (!m_bPressed) return;
  // A click whose own action switched the screen cleared the input before the release was
  // read, or the release came while another screen ran: the press ends with the held button,
  // else the element would go on clicking (the screen opening again) once it runs again. A
  // replay does not keep the held flags, so there the press ends with its recorded release.
  const CInput* input = CSingleton<CInput>::Instance();
  if (input->m_eMode != IM_PLAYBACK && !input->m_bLeftDown) {
    m_bPressed = false;
    return;
  }
  m_fHoldTime += elapsedMs;
  if (m_bRepeating) {
    while (m_fHoldTime > REPEAT_PERIOD_MS && !m_bDeletePending) {
      OnClick();
      m_fHoldTime -= REPEAT_PERIOD_MS;
    }
  } else if (m_fHoldTime > REPEAT_DELAY_MS && m_bRepeatClick) {
    m_bRepeating = true;
    m_fHoldTime = 0.0f;
  }
}

void iGUIElement::RaiseEvent(ElementEvent& event) {
  ElementEventInfo info(this);
  event.Raise(info);
}

void iGUIElement::OnClick() {
  if (s_pDragObject != nullptr && !m_bRepeating) {
    nEvent::NullInfo info;
    g_evLeftUp.Raise(info);
  }
  RaiseEvent(m_ClickListeners);
  if (m_fClickTime < DOUBLE_CLICK_MS)
    OnDoubleClick();
  else
    m_fClickTime = 0.0f;
}

void iGUIElement::OnDoubleClick() { RaiseEvent(m_DoubleClickListeners); }

void iGUIElement::OnMouseEnter() {
  m_bToolTipHover = true;
  m_fToolTipTime = 0.0f;
  RaiseEvent(m_EnterListeners);
}

void iGUIElement::OnMouseLeave() {
  m_bToolTipHover = false;
  if (iGUIElement* toolTip = GetToolTip()) {
    s_pShownToolTip = toolTip;
    toolTip->Hide();
  }
  RaiseEvent(m_LeaveListeners);
}

void iGUIElement::OnLeftButtonUp(nEvent::NullInfo& /*info*/) {
  if (m_bHovered) m_bPressed = false;
}

}  // namespace nGUI
