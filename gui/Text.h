#pragma once
// One text string on a GUI scene as an element. The string (a CRenderString in screen
// pixels) sits at the element's hit origin; it is drawn by the scene's text manager, or by
// the element itself when it is self-drawn. A text is hit only while it has click listeners,
// inside the string's rectangle; it can glow (colour "colorYellow.tga") while the cursor is
// over it, be struck through, word-wrapped to a width, faded, and scrolled upward step by
// step (the credits). Lua class "Text": the GUIElement methods, then SetText, GetText,
// SetColorTex, SetPos, GetPos, SetTrnsp, Widthing, SetStriked, Width, Height, AnimCredits,
// NeedAnimCredits, AnimNext and NeedGlowOnEnter.
#include <memory>
#include <string>

#include "gui/GUIElement.h"
#include "render/RenderString.h"

namespace nGUI {

class Text : public iGUIElement {
 public:
  using LuaBase = iGUIElement;
  static const ST_LUA_METHOD<Text>* LuaMethods();
  static constexpr const char* GLOW_COLOR = "colorYellow.tga";

  // Joins the current GUI scene's collector. Fonts come from the current text manager.
  Text(float x, float y, float size, const std::string& text, const std::string& font, char align,
       const std::string& colorTex, float alpha, bool selfDrawn);
  // Text.new(size, font) or Text.new(x, y, size, text, font, [align], [colourTexture],
  // [alpha], [selfDrawn], [table], [function]).
  explicit Text(nScript::TableGet& args);
  ~Text() noexcept(false) override;

  void Push() override { CLuaClass<Text>::Push(this); }

  void Update(float elapsedMs) override;
  void Render() override;
  void ComposeTransform() override;
  void Show() override;
  void Hide() override;
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  void SetText(const std::string& text);
  // Also the colour restored when a glow ends.
  void SetColorTex(const std::string& name);
  void AnimCredits(float start, float stop, float step);
  // One credits step: up by the step; the step that starts below the stop line ends it.
  void AnimNext();
  void SetAlpha(float alpha) { m_pString->SetAlpha(alpha); }
  // In pixels: the widest line, and the lines' total height.
  float GetWidth() const;
  float GetHeight() const;
  float GetStringHeight() const { return m_pString->GetSize().y; }
  CRenderString* GetString() const { return m_pString.get(); }
  // A new self-drawn text like this one's string (for dragging).
  Text* CopyForDrag();

  int LuaSetText(nScript::TableGet& args);
  int LuaGetText(nScript::TableGet& args);
  int LuaSetColorTex(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaSetTrnsp(nScript::TableGet& args);
  int LuaWidthing(nScript::TableGet& args);
  int LuaSetStriked(nScript::TableGet& args);
  int LuaWidth(nScript::TableGet& args);
  int LuaHeight(nScript::TableGet& args);
  int LuaAnimCredits(nScript::TableGet& args);
  int LuaNeedAnimCredits(nScript::TableGet& args);
  int LuaAnimNext(nScript::TableGet& args);
  int LuaNeedGlowOnEnter(nScript::TableGet& args);

  bool m_bAnimCredits = false;
  float m_fCreditsStart = 0.0f;
  float m_fCreditsStop = 0.0f;
  float m_fCreditsStep = 0.0f;
  std::unique_ptr<CRenderString> m_pString;
  bool m_bGlowOnEnter = false;
  std::string m_sColorTex;

 protected:
  struct ST_DEFER {};
  explicit Text(ST_DEFER) {}
  // Builds the string (replacing any previous one) and places the element at (x, y).
  void CreateString(float x, float y, float size, const std::string& text, const std::string& font, char align,
                    const std::string& colorTex, float alpha, bool selfDrawn);
  // Reads the long form of Text.new (arguments 1 to 11).
  void InitFromArgs(nScript::TableGet& args);

  // How far below the hit origin the string is drawn (a tooltip draws it a line lower).
  float m_fStringDropY = 0.0f;
};

void RegisterTextClass();

}  // namespace nGUI
