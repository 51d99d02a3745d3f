#pragma once
// A text on screen: its characters laid out by a font (CTextFont) as quads in chunks of the
// shared text buffers, placed and sized like any 2D object. Its size is the line height in
// its coordinate mode (1: the virtual 800 x 600 screen, 2: pixels); its position is the
// left end ('<'), right end ('>') or middle ('|') of the laid-out text, at the text's
// bottom. Its colour comes from its own texture on stage 1 and its transparency from the
// alpha, given as the texture factor. The text manager draws it, or it draws itself.
#include <string>

#include <lua.hpp>

#include "core/SimpleStack.h"
#include "platform/D3D9Defs.h"
#include "render/RenderObject2D.h"
#include "render/TextFragment.h"

class CTextFont;
namespace nScript {
class Table;
}

class CRenderString : public CRenderObject2D {
 public:
  static constexpr std::size_t MAX_FRAGMENTS = 100;

  // Position (0, 0), size (0, 0), both marked dirty, visible, mode 1, left-aligned, no font.
  CRenderString();
  CRenderString(float x, float y, float size, const std::string& text, const std::string& fontName, char align,
                int mode, const std::string& textureName, float alpha, bool countAllLines, bool selfDrawn);
  // SetRichText.
  explicit CRenderString(nScript::Table& richText);
  // The Lua table object "String": String {text, x, y, alignment, font, size, texture
  // [, alpha]}; mode 1, placed by its first line, drawn by the text manager. Throws
  // CGameException when the argument is not such a table.
  CRenderString(lua_State* L, CCollector* collector);
  ~CRenderString() noexcept(false) override;

  // Fonts come from the current text manager; without one these throw CGameException.
  void Set(float x, float y, float size, const std::string& text, const std::string& fontName, char align, int mode,
           const std::string& textureName, float alpha, bool countAllLines, bool selfDrawn);
  // Lays the text out again with the font it has ("Font not set" without one).
  void SetText(const std::string& text, bool countAllLines = false);
  // Takes the font of that name; the text is laid out again by SetText.
  void SetFont(const std::string& name);
  // The colour texture (stage 1); an empty name leaves the string without one.
  void SetTexture(const std::string& name);
  using CRenderObject2D::SetTexture;
  void SetAlpha(float alpha) {
    m_fAlpha = alpha;
    m_bAlphaDirty = true;
  }
  using CRenderObject2D::SetSize;
  void SetSize(float size) { SetSize(size, size); }
  // Resets the string, takes font, colour texture and alpha from richText.Font, calls
  // SpellUtil.PreProcessText (richText) and lays out what SpellUtil.GetNextCharInfo gives.
  void SetRichText(nScript::Table& richText);

  std::string GetFontName() const;
  float GetCharWidth(unsigned char code) const;
  int WordWrap(std::string& text, float maxWidth) const;
  // In mode 1 the point is in pixels and converted to virtual units first.
  bool HitTest(const D3DXVECTOR2& point) const;
  void DetachFromFont();

  const std::string& GetText() const { return m_sText; }
  std::string GetTextureName() const;
  const D3DXVECTOR2& GetSize() const { return m_vSize; }
  float GetWidthUnits() const { return m_fWidth; }
  char GetAlign() const { return m_cAlign; }
  int GetLineCount() const { return m_nLines; }
  CTextFont* GetFont() const { return m_pFont; }
  DWORD GetColor() const { return m_dwColor; }

  void Render() override;
  void UpdateTransform() override;
  void ApplySize() override;
  void ApplyPosition() override;
  void SetSizeCentered(float w, float h) override;
  void SetSizeCenteredV(const D3DXVECTOR2& s) override;
  void SetWidthCentered(float w) override;
  void SetHeightCentered(float h) override;
  void GrowCentered(float dw, float dh) override;
  void GrowCenteredV(const D3DXVECTOR2& d) override;
  void GrowWidthCentered(float dw) override;
  void GrowHeightCentered(float dh) override;

  // For the fonts: the camera mode, stage 1, the texture factor and one draw per fragment.
  void DrawFragments();
  // Gives every fragment back to the shared free-chunk stack.
  void ReturnFragments();
  // Makes font the string's font (and tells both fonts).
  void SetFontPointer(CTextFont* font);
  // Called by a font that goes away.
  void ForgetFont(CTextFont* font) {
    if (m_pFont == font) m_pFont = nullptr;
  }

  CSimpleStack<ST_T_FRAGMENT> m_Fragments{MAX_FRAGMENTS};
  std::string m_sText;
  float m_fAlpha = 1.0f;
  bool m_bAlphaDirty = true;
  DWORD m_dwColor = 0;
  float m_fWidth = 0.0f;   // the widest line, in advances
  float m_fHeight = 0.0f;  // the height used for placement, in lines
  CTextFont* m_pFont = nullptr;
  CTexture* m_pOwnTexture = nullptr;
  int m_nMode = 1;
  int m_nLines = 0;
  bool m_bSelfDrawn = false;
  char m_cAlign = '<';

 private:
  CTextFont* RequireFont() const;
  // Gives back the chunks, leaves the font and deletes the own texture.
  void LetGo();
  void ApplyCameraMode();
};
