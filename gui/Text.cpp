// The text element; its Lua method set is in TextLua.cpp.
#include "gui/Text.h"

#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "gui/LuaArgs.h"
#include "script/LuaClassBase.h"

namespace nGUI {

Text::Text(float x, float y, float size, const std::string& text, const std::string& font, char align,
           const std::string& colorTex, float alpha, bool selfDrawn) {
  CreateString(x, y, size, text, font, align, colorTex, alpha, selfDrawn);
}

Text::Text(nScript::TableGet& args) {
  if (args.m_nCount == 2) {
    // An empty string at (0, 0) until the script gives text and position; m_sColorTex
    // stays empty.
    m_pString = std::make_unique<CRenderString>(0.0f, 0.0f, RequireNumber(args, 1), std::string(),
                                                RequireString(args, 2), '<', 2, GLOW_COLOR, 1.0f, false, false);
    SetPosition(0.0f, 0.0f);
    UpdateNow();
    return;
  }
  InitFromArgs(args);
}

Text::~Text() noexcept(false) = default;

void Text::InitFromArgs(nScript::TableGet& args) {
  const float x = RequireNumber(args, 1), y = RequireNumber(args, 2), size = RequireNumber(args, 3);
  const std::string text = RequireString(args, 4), font = RequireString(args, 5);
  const std::string align = StringArg(args, 6, "<");
  const std::string colour = StringArg(args, 7, "colorWhiteBlue.tga");
  const float alpha = NumberArg(args, 8, 1.0f);
  const bool selfDrawn = HasArg(args, 9) && static_cast<bool>(args[9]);
  CreateString(x, y, size, text, font, align.empty() ? '<' : align[0], colour, alpha, selfDrawn);
  AddClickFromArgs(*this, args, 10, 11);
}

void Text::CreateString(float x, float y, float size, const std::string& text, const std::string& font, char align,
                        const std::string& colorTex, float alpha, bool selfDrawn) {
  m_pString.reset();
  m_pString = std::make_unique<CRenderString>(x, y, size, text, font, align, 2, colorTex, alpha, false, selfDrawn);
  if (!IsVisible()) m_pString->Hide();
  SetPosition(x, y);
  m_bAnimCredits = false;
  m_sColorTex = colorTex;
  UpdateNow();
}

void Text::Update(float elapsedMs) {
  // The element's events may run a script that deletes this text: the deletion waits until
  // the string has been updated too.
  CLuaClassBase::CallScope scope(this);
  try {
    iGUIElement::Update(elapsedMs);
    if (!m_bDeletePending) m_pString->Update(elapsedMs);
  } catch (...) {
    scope.End();
    throw;
  }
  scope.End();
}

void Text::Render() {
  if (IsVisible()) m_pString->Render();
}

void Text::ComposeTransform() {
  iGUIElement::ComposeTransform();
  if (!m_pString) return;
  // The string follows at once: a text placed after its update in a frame (a tooltip shown
  // under the cursor) is drawn where it stands in that frame, not where it stood before.
  m_pString->SetPosition(GetHitOrigin().x, GetHitOrigin().y + m_fStringDropY);
  m_pString->UpdateNow();
}

void Text::Show() {
  iGUIElement::Show();
  if (m_pString) m_pString->Show();
}

void Text::Hide() {
  iGUIElement::Hide();
  if (m_pString) m_pString->Hide();
}

bool Text::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  if (m_ClickListeners.IsEmpty() || !m_pString->HitTest(point)) return false;
  if (setCursor) CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
  return true;
}

void Text::OnMouseEnter() {
  iGUIElement::OnMouseEnter();
  if (m_bGlowOnEnter) m_pString->SetTexture(std::string(GLOW_COLOR));
}

void Text::OnMouseLeave() {
  iGUIElement::OnMouseLeave();
  if (m_bGlowOnEnter) m_pString->SetTexture(m_sColorTex);
}

void Text::SetText(const std::string& text) { m_pString->SetText(text); }

void Text::SetColorTex(const std::string& name) {
  m_pString->SetTexture(name);
  m_sColorTex = name;
}

void Text::AnimCredits(float start, float stop, float step) {
  m_fCreditsStart = start;
  m_fCreditsStop = stop;
  m_fCreditsStep = step;
  m_bAnimCredits = true;
}

void Text::AnimNext() {
  if (!m_bAnimCredits) return;
  const float y = m_vPosition.y;
  if (m_fCreditsStop > y) m_bAnimCredits = false;
  SetPosition(m_vPosition.x, y - m_fCreditsStep);
}

float Text::GetWidth() const { return m_pString->GetWidthUnits() * m_pString->GetSize().x; }

float Text::GetHeight() const { return static_cast<float>(m_pString->GetLineCount()) * m_pString->GetSize().y; }

Text* Text::CopyForDrag() {
  const CRenderString& s = *m_pString;
  return new Text(m_vPosition.x, m_vPosition.y, s.GetSize().y, s.GetText(), s.GetFontName(), s.GetAlign(),
                  s.GetTextureName(), s.m_fAlpha, true);
}

}  // namespace nGUI
