#pragma once
// The mouse cursor of the whole game, drawn by the game itself: a textured quad in screen
// pixels that, while it is mouse driven, stands where the system pointer is (its position in
// the window scaled to the back buffer), follows a replay's recorded motion, or, with a
// mouse that reports no pointer, moves twice the mouse's counts; it shows the picture of the
// state last named. Its position is the hot spot's
// screen position: the picture is drawn so that its hot spot lies there. The system cursor
// is hidden while the cursor exists.
#include <map>
#include <string>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "gui/CursorTexture.h"
#include "platform/Window.h"
#include "render/MeshObject2DRes.h"

class CInput;

class CCursor : public CMeshObject2DRes, public CSingleton<CCursor> {
 public:
  // Effect "cursor", 32 x 32 until the first picture, visible, mouse driven; one picture per
  // state (a cursor missing from "Cursors.dat" throws, see CCursorTexture), then the system
  // cursor is hidden. The state is left unset: nothing is shown until SetState or SetTexture.
  CCursor();
  // Shows the system cursor saved at construction again and deletes the cursor data reader.
  ~CCursor() noexcept(false) override;

  // Follows the mouse while mouse driven, the hot spot kept on the screen, then the 2D update.
  void Update(float elapsedMs) override;
  // Moves at once to a place of the system pointer in the window, as a mouse message carries
  // it, when the cursor stands where the system pointer is (mouse driven, live input with a
  // pointer): a message then names where it happened, not where the cursor stood at the last
  // frame (a motion and a click that arrive together).
  void FollowPointer(int windowX, int windowY);
  // The picture's top-left corner is the position less the hot spot.
  void ApplyPosition() override;
  // Nothing is drawn before a state or a picture is chosen.
  void Render() override {
    if (m_pCursorTexture) CMeshObject2DRes::Render();
  }

  // Shows the picture of the state ("Default", "Use", ...; the names are case-sensitive).
  // Any other name throws CGameException "Не известное состояние для курсора - <name>".
  void SetState(const std::string& state);
  const std::string& GetState() const { return m_sState; }

  using CMeshObject2DRes::SetTexture;
  // Shows the picture at its size with its hot spot on the position (at once). The cursor
  // holds a reference, so the picture lives while it is shown. Null shows nothing.
  virtual void SetTexture(CCursorTexture* texture);
  CCursorTexture* GetCursorTexture() const { return m_pCursorTexture.Get(); }

  // Stops following the mouse and stands at (x, y), in screen pixels, whatever the mouse
  // does, until FollowMouse.
  void Park(float x, float y) {
    m_bMouseDriven = false;
    SetPosition(x, y);
  }
  void FollowMouse() { m_bMouseDriven = true; }
  bool IsMouseDriven() const { return m_bMouseDriven; }

  // The number of cursors alive (the data reader belongs to them).
  static int GetLiveCount() { return s_nLiveCount; }

  bool m_bMouseDriven = true;
  D3DXVECTOR2 m_vHotSpot{0, 0};
  CInput* m_pInput = nullptr;
  std::string m_sState;
  std::map<std::string, CRefPtr<CCursorTexture>> m_States;
  HCURSOR m_hSavedCursor = nullptr;

 private:
  // The current picture; also the render object's borrowed texture.
  CRefPtr<CCursorTexture> m_pCursorTexture;
  static inline int s_nLiveCount = 0;
};
