#pragma once
// A picture with state pictures: the selected picture (shown while the cursor is over the
// enabled button), optionally a disabled and a contoured one, each a separate element of the
// scene placed at its own offset from the button and able to hide the button's own picture
// while it shows. A click plays the click sound and may press the button down for a moment;
// entering plays the enter sound. A disabled button gives no clicks and sets the cursor state
// "NoChange". With the mode "alpha" it is hit only where its texture is not transparent.
// Lua class "Button": the Image method set, then Conture, Unconture, NeedDownOnClick and
// Contured. Button.new(x, y, mode, description, [table], [function], [stayInFirstCollector]);
// description: Normal {x, y, w, h, texture, [effect]}, Selected (required), Disabled and
// Contured {x, y, w, h, texture, [effect], [hideButton]}, Sounds {click, enter}.
#include <string>

#include "gui/AlphaMask.h"
#include "gui/Image.h"
#include "script/Table.h"

namespace NSound {
class Sound;
}

namespace nGUI {

class Button : public Image {
 public:
  using LuaBase = Image;
  static const ST_LUA_METHOD<Button>* LuaMethods();
  static constexpr const char* DEFAULT_CLICK_SOUND = "press1.wav";

  explicit Button(nScript::TableGet& args);
  ~Button() noexcept(false) override;

  void Push() override { CLuaClass<Button>::Push(this); }

  void Update(float elapsedMs) override;
  // When visible and the button's own picture is not hidden by a state picture.
  void Render() override;
  void ApplyPosition() override;
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnClick() override;
  void OnMouseEnter() override;
  void Show() override;
  void Hide() override;
  int Enable(nScript::TableGet& args) override;
  void DoEnable() override;
  int Disable(nScript::TableGet& args) override;
  void DoDisable() override;

  int LuaConture(nScript::TableGet& args);
  int LuaUnconture(nScript::TableGet& args);
  int LuaNeedDownOnClick(nScript::TableGet& args);
  int LuaContured(nScript::TableGet& args);

  Image* m_pSelected = nullptr;
  Image* m_pDisabled = nullptr;
  Image* m_pContured = nullptr;
  bool m_bHideOnSelect = false;
  bool m_bHideOnDisable = false;
  bool m_bHideOnContour = false;
  bool m_bContured = false;
  // Shared interface sounds (not owned), loaded when the button is built; null for none.
  NSound::Sound* m_pClickSound = nullptr;
  NSound::Sound* m_pEnterSound = nullptr;
  CAlphaMask m_Mask;
  bool m_bEnabled = true;
  D3DXVECTOR2 m_vPos{0, 0};
  D3DXVECTOR2 m_vNormalOffset{0, 0};
  D3DXVECTOR2 m_vSelectedOffset{0, 0};
  D3DXVECTOR2 m_vDisabledOffset{0, 0};
  D3DXVECTOR2 m_vConturedOffset{0, 0};
  float m_fDownLeft = 0.0f;
  bool m_bDownOnClick = false;
  D3DXVECTOR2 m_vDownOffset{10, 10};
  float m_fDownTime = 300.0f;
  // False while a state picture hides the button's own picture (the element stays visible
  // and keeps answering the cursor).
  bool m_bOwnShown = true;

 private:
  // A state picture from its description table (null when the table is missing).
  Image* MakeStatePicture(const nScript::Table& description, const char* key, D3DXVECTOR2& offset, bool& hide,
                          bool required, bool onTop);
};

void RegisterButtonClass();

}  // namespace nGUI
