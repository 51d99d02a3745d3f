#pragma once
// A bitmap font: the texture that holds its glyphs (named like the font, kept at full size)
// and the table of its 256 glyphs from "<name>.dat". It lays strings out into chunks of the
// shared text buffers (CTextBuffers) and draws the strings of its list. The first live font
// creates the shared buffers, the last one releases them.
//
// Besides the list of strings it draws, the font knows every string that has it as its
// font (self-drawn ones too): when the font goes, each of them gives its chunks back and is
// left without a font, so that no string keeps a dead font or chunks of released buffers.
#include <list>
#include <string>
#include <unordered_set>

#include "core/GameObject.h"
#include "render/GlyphTable.h"

class CCamera;
class CRenderString;
class CTexture;
namespace nScript {
class Table;
}

class CTextFont : public CGameObject {
 public:
  // Throws CGameException when the texture or the glyph file cannot be read: a missing
  // glyph file (after the file system's missing-file report), or one that is short, long or
  // holds numbers that are not finite.
  explicit CTextFont(const std::string& name);
  ~CTextFont() noexcept(false) override;
  CTextFont(const CTextFont&) = delete;
  CTextFont& operator=(const CTextFont&) = delete;

  // WidthChar[name] = {[0] .. [255] = the advances}; WidthChar is made when missing.
  // Without a Lua state there is nothing to publish.
  void PublishWidths();

  const std::string& GetName() const { return m_sName; }
  float GetCharWidth(unsigned char code) const { return m_Glyphs.Advance(code); }
  float GetWordWidth(const std::string& text, std::size_t position, float scale) const;
  int WordWrap(std::string& text, float scale, float maxWidth) const;

  // Lays the string's text out into chunks and makes this the string's font; with
  // addToList the font draws it. A text that needs more chunks than are free or than the
  // string has room for is refused with CGameException before anything is taken.
  void BuildString(CRenderString* string, bool countAllLines, bool addToList);
  // Lays out the characters that SpellUtil.GetNextCharInfo hands out (at most one chunk);
  // spellUtil is the SpellUtil table. More than 256 characters are refused.
  void BuildRichString(CRenderString* string, nScript::Table& spellUtil);
  // Gives the string's chunks back and takes it off the list.
  void DetachString(CRenderString* string);

  void UpdateStrings();
  void RenderStrings();

  // Every string whose font this is (kept by CRenderString).
  void AddUser(CRenderString* string) { m_Users.insert(string); }
  void RemoveUser(CRenderString* string) { m_Users.erase(string); }

  const CGlyphTable& GetGlyphs() const { return m_Glyphs; }
  CTexture* GetTexture() const { return m_pTexture; }
  const std::list<CRenderString*>& GetStrings() const { return m_Strings; }
  static int GetLiveCount() { return s_nLiveCount; }

 private:
  void ReadGlyphs();
  // Undoes the construction's class-wide steps (live count, shared buffers).
  void LeaveClass();

  CGlyphTable m_Glyphs;
  std::string m_sName;
  std::list<CRenderString*> m_Strings;
  CTexture* m_pTexture = nullptr;
  CCamera* m_pCamera = nullptr;
  std::unordered_set<CRenderString*> m_Users;

  static inline int s_nLiveCount = 0;
};
