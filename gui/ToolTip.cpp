/*
 * Builds a text with a picture behind it and keeps the two together. Both constructors defer the
 * creation of the string, mark the element as placed on the screen and then make the string before
 * the background, whose size is measured from the text. Every placement goes through
 * ApplyPosition, which first corrects the shared position and then places the picture and the text
 * from it. Update and Render pass control on to the picture, because no collector does so.
 */
#include "gui/ToolTip.h"

#include "core/Collector.h"
#include "core/Config.h"
#include "core/GameException.h"
#include "gui/LuaArgs.h"
#include "gui/TopLayer.h"
#include "script/Table.h"

namespace nGUI {

ToolTip::ToolTip(float x, float y, float size, const std::string& text, const std::string& font, char align,
                 const std::string& colorTex, float alpha, bool selfDrawn, const std::string& backTexture,
                 const std::string& backEffect, float offsetX, float offsetY, float extraWidth, float extraHeight)
    : Text(ST_DEFER{}) {
  m_bScreenPlaced = true;
  Reinit(x, y, size, text, font, align, colorTex, alpha, selfDrawn, backTexture, backEffect, offsetX, offsetY,
         extraWidth, extraHeight);
}

// Unlike the other constructor, this one also moves the tooltip into the top layer. A background
// is made only when argument 14 is given, and argument 12 must then name its texture.
ToolTip::ToolTip(nScript::TableGet& args) : Text(ST_DEFER{}) {
  m_bScreenPlaced = true;
  InitFromArgs(args);
  if (HasArg(args, 14)) {
    if (!IsArgOf(args, 14, LUA_TTABLE)) THROW_GAME_EXCEPTION("ToolTip.new: argument 14 must be a table");
    nScript::Table back = args.GetTable(14);
    // Entries missing from the table count as 0.
    float values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) values[i] = back.GetNumber(i + 1, 0.0f);
    MakeBackground(RequireString(args, 12), StringArg(args, 13, Image::DEFAULT_EFFECT), values[0], values[1], values[2],
                   values[3]);
  }
  MoveToTopLayer(this);
}

ToolTip::~ToolTip() noexcept(false) = default;

void ToolTip::Reinit(float x, float y, float size, const std::string& text, const std::string& font, char align,
                     const std::string& colorTex, float alpha, bool selfDrawn, const std::string& backTexture,
                     const std::string& backEffect, float offsetX, float offsetY, float extraWidth, float extraHeight) {
  m_bKeepOnScreen = true;
  CreateString(x, y, size, text, font, align, colorTex, alpha, selfDrawn);
  // The old picture goes first, so an empty backTexture leaves the tooltip without one.
  m_pBackground.reset();
  if (!backTexture.empty()) MakeBackground(backTexture, backEffect, offsetX, offsetY, extraWidth, extraHeight);
}

// The size is taken once, from the text as it is now: a text of 200 x 40 with extras 20 and 10
// gets a picture of 220 x 50. The string must therefore exist before this call.
void ToolTip::MakeBackground(const std::string& texture, const std::string& effect, float offsetX, float offsetY,
                             float extraWidth, float extraHeight) {
  m_pBackground =
      std::make_unique<Image>(offsetX, offsetY, GetWidth() + extraWidth, GetHeight() + extraHeight, texture, effect);
  // Drawn by the tooltip, not by a collector, and placed on the screen as the tooltip is.
  if (m_pBackground->m_pCollector != nullptr) m_pBackground->m_pCollector->RemoveObject(m_pBackground.get());
  m_pBackground->m_bScreenPlaced = true;
  m_vBackOffset = D3DXVECTOR2(offsetX, offsetY);
  // The position itself has not changed, so it is marked dirty by hand for the new picture to be
  // placed.
  m_bPositionDirty = true;
  UpdateNow();
}

void ToolTip::ApplyPosition() {
  const float h = GetHeight(), w = GetWidth();
  if (m_bKeepOnScreen) {
    // With a screen height of 768, a text height of 20 and an offset of -5, any y above 733
    // becomes 733.
    if (2.0f * h + m_vPosition.y + m_vBackOffset.y > g_fScreenHeight)
      m_vPosition.y = g_fScreenHeight - 2.0f * h - m_vBackOffset.y;
    // With a screen width of 1024, a text width of 200 and an offset of -10, x is held at 804 at
    // most.
    if (w + m_vPosition.x + m_vBackOffset.x + RIGHT_MARGIN > g_fScreenWidth)
      m_vPosition.x = g_fScreenWidth - w - m_vBackOffset.x - RIGHT_MARGIN;
  }
  if (m_pBackground) {
    m_pBackground->SetPosition(m_vPosition.x + m_vBackOffset.x, m_vPosition.y + m_vBackOffset.y);
    m_pBackground->UpdateNow();
  }
  // One line lower; an empty text has no lines and no line height.
  const int lines = m_pString ? m_pString->GetLineCount() : 0;
  // A height of 60 over 3 lines gives a drop of 20. The base call comes after this, when position
  // and drop are final.
  m_fStringDropY = lines > 0 ? h / static_cast<float>(lines) : 0.0f;
  Text::ApplyPosition();
}

// The text's own update may mark the tooltip for deletion; the picture is then left alone.
void ToolTip::Update(float elapsedMs) {
  Text::Update(elapsedMs);
  if (!m_bDeletePending && m_pBackground) m_pBackground->Update(elapsedMs);
}

void ToolTip::Render() {
  if (!IsVisible()) return;
  if (m_pBackground) m_pBackground->Render();
  Text::Render();
}

// Adds no methods of its own; LuaBase names the Text set.
const ST_LUA_METHOD<ToolTip>* ToolTip::LuaMethods() {
  static const ST_LUA_METHOD<ToolTip> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterToolTipClass() { CLuaClass<ToolTip>::Register("ToolTip"); }

}  // namespace nGUI
