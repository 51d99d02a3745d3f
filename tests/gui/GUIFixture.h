#pragma once
// Set-up for the element and scene tests: the cursor set-up (device, cursor data, input), a Lua
// state with the "GUIElement" and "GUISceneClass" classes, a GUI host that notes the screens'
// requests (m_GUIHost), and a rectangle element that is hit
// inside its rectangle. Frames are driven by hand: the cursor is placed, the frame's button events
// and mouse motion are written into the input, then the objects are updated.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "render/BackBufferTexture.h"
#include "tests/gui/CursorFixture.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeGUIHost.h"

// An element hit inside [origin, origin + size] that sets the cursor state when asked to.
class CRectElement : public nGUI::iGUIElement {
 public:
  CRectElement(float x, float y, float w, float h) {
    SetPosition(x, y);
    SetSize(w, h);
    UpdateNow();
  }
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override {
    const D3DXVECTOR2& o = GetHitOrigin();
    const bool hit = point.x >= o.x && point.y >= o.y && point.x <= o.x + m_vSize.x && point.y <= o.y + m_vSize.y;
    if (hit && setCursor) CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
    return hit;
  }
};

// Counts the raises of an element event.
struct ST_COUNTER {
  void OnEvent(nGUI::ElementEventInfo& info) {
    ++count;
    last = info.m_pElement;
  }
  int count = 0;
  nGUI::iGUIElement* last = nullptr;
};

class CGUIFixture : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    if (HasFatalFailure()) return;
    // The effects of the scene's text manager, background and captured picture.
    const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
    m_Env.Add("text.fx", ReadWholeFile(content / "text.fx"))
        .Add("default2dalpha.fx", ReadWholeFile(content / "Quad2D.fx"))
        .Add("backbuffer.fx", ReadWholeFile(content / "ChangeScene.fx"));
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
    nGUI::RegisterGUIElementClass();
    RegisterGUISceneClass();
  }
  void TearDown() override {
    nGUI::s_pShownToolTip = nullptr;
    nGUI::s_pDragObject = nullptr;
    GUIScene::s_pCurrent = nullptr;
    KillSingleton<CBackBufferTexture>();
    CCursorFixture::TearDown();
  }

  // One frame's input: the cursor at (x, y), these button events, the mouse moved or not.
  void Input(float x, float y, std::initializer_list<NInput::E_BC_TYPE> buttons = {}, bool moved = false) {
    m_pCursor->SetPosition(x, y);
    m_pInput->m_Buttons.Clear();
    for (NInput::E_BC_TYPE b : buttons) {
      m_pInput->m_Buttons.Push(b);
      // The held flag follows the events, as a poll keeps it.
      if (b == NInput::BC_LEFT_DOWN || b == NInput::BC_LEFT_UP) m_pInput->m_bLeftDown = b == NInput::BC_LEFT_DOWN;
    }
    m_pInput->m_Keys.Clear();
    m_pInput->m_bMoved = moved;
  }

  CFakeGUIHost m_GUIHost;
  CScriptEnv m_Script;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
};
