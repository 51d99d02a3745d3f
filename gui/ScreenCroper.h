#pragma once
// The letterbox that frames a conversation: two black bars (effect "2DFillBlack", in the
// 800 x 600 virtual units of the 2D objects) slide in from the top and bottom edges over
// 500 ms when it begins and slide out when it ends; the world map's heads-up display is
// hidden meanwhile (GUIScene.WorldLevel:HideAll and :ShowAll). It is never hit, starts
// hidden and belongs to its creator, not to the scene.
#include <memory>

#include "gui/GUIElement.h"
#include "render/MeshObject2D.h"

class ScreenCroper : public nGUI::iGUIElement {
 public:
  enum E_STATE { OPENING = 0, CLOSING = 1, STILL = 2 };
  static constexpr float SLIDE_MS = 500.0f;
  static constexpr float SCREEN_WIDTH = 800.0f;
  static constexpr float SCREEN_HEIGHT = 600.0f;

  ScreenCroper();
  ~ScreenCroper() noexcept(false) override;

  // Creates the two bars, heights 0.
  void Init();
  // Slides the bars in to height (virtual units); ignored while the letterbox is shown.
  void Begin(float height);
  // Slides them out (from wherever they are).
  void End();

  void Update(float elapsedMs) override;
  void Render() override;

  std::unique_ptr<CMeshObject2D> m_pTopBar;
  std::unique_ptr<CMeshObject2D> m_pBottomBar;
  int m_nState = STILL;
  float m_fProgress = 0.0f;
  float m_fHeight = 0.0f;

 private:
  void Open(float step);
  void Close(float step);
};
