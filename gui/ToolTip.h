#pragma once
// A text with an optional background picture that stays inside the screen: it lives in the
// current scene's top layer, is shown and hidden by the elements that use it, and draws its
// background (owned, out of every collector) first and its text one line lower. Near the
// bottom edge it is pulled up until twice its text height fits; near the right edge until
// 30 pixels stay free. A tooltip (and so an on-screen message) is placed in screen pixels: the
// scene's offset does not move it, so that it stands at the cursor and the screen's edges hold
// it whatever the offset. Lua class "ToolTip": the Text method set.
#include <memory>
#include <string>

#include "gui/Image.h"
#include "gui/Text.h"

namespace nGUI {

class ToolTip : public Text {
 public:
  using LuaBase = Text;
  static const ST_LUA_METHOD<ToolTip>* LuaMethods();
  static constexpr float RIGHT_MARGIN = 30.0f;

  // No background when backTexture is empty.
  ToolTip(float x, float y, float size, const std::string& text, const std::string& font, char align,
          const std::string& colorTex, float alpha, bool selfDrawn, const std::string& backTexture,
          const std::string& backEffect, float offsetX, float offsetY, float extraWidth, float extraHeight);
  // ToolTip.new(the Text arguments 1 to 11, [backTexture], [backEffect],
  // [{offsetX, offsetY, extraWidth, extraHeight}]).
  explicit ToolTip(nScript::TableGet& args);
  ~ToolTip() noexcept(false) override;

  void Push() override { CLuaClass<ToolTip>::Push(this); }

  // Builds the string and the background again with these parameters.
  void Reinit(float x, float y, float size, const std::string& text, const std::string& font, char align,
              const std::string& colorTex, float alpha, bool selfDrawn, const std::string& backTexture,
              const std::string& backEffect, float offsetX, float offsetY, float extraWidth, float extraHeight);

  void Update(float elapsedMs) override;
  void Render() override;
  void ApplyPosition() override;

  std::unique_ptr<Image> m_pBackground;
  D3DXVECTOR2 m_vBackOffset{0, 0};
  bool m_bKeepOnScreen = true;

 private:
  void MakeBackground(const std::string& texture, const std::string& effect, float offsetX, float offsetY,
                      float extraWidth, float extraHeight);
};

void RegisterToolTipClass();

}  // namespace nGUI
