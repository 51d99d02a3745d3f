#include "render/TextFont.h"

#include <algorithm>
#include <vector>

#include <lua.hpp>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/TruncateToInt.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderString.h"
#include "render/TextBuffers.h"
#include "render/TextLayout.h"
#include "render/Texture.h"
#include "script/FloatToNumber.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/Table.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

CTextFont::CTextFont(const std::string& name) : m_sName(name) {
  if (s_nLiveCount++ == 0) {
    try {
      CTextBuffers::Create();
    } catch (...) {
      --s_nLiveCount;
      throw;
    }
  }
  m_pCamera = CSingleton<CCamera>::Instance();
  try {
    m_pTexture = new CTexture(name, 1);
    ReadGlyphs();
  } catch (...) {
    delete m_pTexture;
    m_pTexture = nullptr;
    LeaveClass();
    throw;
  }
  PublishWidths();
}

CTextFont::~CTextFont() noexcept(false) {
  // Every string that has this font, drawn by it or by itself, gives its chunks back and
  // forgets the font.
  const std::vector<CRenderString*> users(m_Users.begin(), m_Users.end());
  for (CRenderString* string : users) {
    DetachString(string);
    string->ForgetFont(this);
  }
  while (!m_Strings.empty()) DetachString(m_Strings.front());
  m_Users.clear();
  LeaveClass();
  delete m_pTexture;
  m_pTexture = nullptr;
}

void CTextFont::LeaveClass() {
  if (--s_nLiveCount == 0) CTextBuffers::Release();
}

void CTextFont::ReadGlyphs() {
  const std::string fileName = m_sName + ".dat";
  CGameFile file;
  if (!file.Open(fileName, false)) THROW_GAME_EXCEPTION("Font file '" + fileName + "' not found");
  m_Glyphs.Parse(reinterpret_cast<const unsigned char*>(file.GetData()), file.GetSize(), fileName);
}

void CTextFont::PublishWidths() {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return;
  lua::CLuaStackGuard guard(L);
  nScript::CLuaGate::GetGlobal(L, "WidthChar");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    nScript::CLuaGate::SetGlobal(L, "WidthChar");
  }
  lua_pushlstring(L, m_sName.data(), m_sName.size());
  lua_createtable(L, static_cast<int>(CGlyphTable::GLYPH_COUNT), 1);
  for (unsigned code = 0; code < CGlyphTable::GLYPH_COUNT; ++code) {
    lua_pushnumber(L, nScript::FloatToNumber(m_Glyphs.Advance(static_cast<unsigned char>(code))));
    lua_rawseti(L, -2, static_cast<int>(code));
  }
  lua_rawset(L, -3);
}

float CTextFont::GetWordWidth(const std::string& text, std::size_t position, float scale) const {
  return CTextLayout::GetWordWidth(m_Glyphs, text, position, scale);
}

int CTextFont::WordWrap(std::string& text, float scale, float maxWidth) const {
  return CTextLayout::WordWrap(m_Glyphs, text, scale, maxWidth);
}

void CTextFont::BuildString(CRenderString* string, bool countAllLines, bool addToList) {
  string->ReturnFragments();
  const std::size_t glyphs = CTextLayout::CountGlyphs(string->m_sText);
  if (glyphs == 0) return;
  const std::size_t chunks = (glyphs + CTextBuffers::QUADS_PER_CHUNK - 1) / CTextBuffers::QUADS_PER_CHUNK;
  if (chunks > string->m_Fragments.GetCapacity())
    THROW_GAME_EXCEPTION("Text of " + std::to_string(glyphs) + " glyphs is longer than a string holds");
  CTextBuffers::Reserve(chunks, "Text");

  CTextLayout layout(m_Glyphs, string->m_sText, countAllLines);
  std::size_t left = glyphs;
  for (std::size_t c = 0; c < chunks; ++c) {
    const auto vertices = static_cast<UINT>(4 * std::min<std::size_t>(left, CTextBuffers::QUADS_PER_CHUNK));
    ST_T_FRAGMENT chunk = CTextBuffers::PopChunk();
    try {
      ST_TEXT_VERTEX* out = CTextBuffers::Lock(chunk, vertices);
      layout.Write(out, vertices);
      CTextBuffers::Unlock();
    } catch (...) {
      CTextBuffers::PushChunk(chunk);
      string->ReturnFragments();
      throw;
    }
    string->m_Fragments.Push(ST_T_FRAGMENT{chunk.m_nFirstVertex, vertices, vertices / 2});
    left -= vertices / 4;
  }
  string->m_fWidth = layout.GetWidth();
  string->m_fHeight = layout.GetHeight();
  string->m_nLines = layout.GetLines();
  string->SetFontPointer(this);
  if (addToList && std::find(m_Strings.begin(), m_Strings.end(), string) == m_Strings.end())
    m_Strings.push_back(string);
}

namespace {

// SpellUtil.GetNextCharInfo (), then RetFrom_GetNextCharInfo[1..9] into values.
void NextCharInfo(lua_State* L, int spellUtil, float values[9]) {
  lua::CLuaStackGuard guard(L);
  nScript::CLuaGate::GetField(L, spellUtil, "GetNextCharInfo");
  if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION("SpellUtil.GetNextCharInfo is not a function");
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(L, 0, 0);
  nScript::CLuaGate::GetGlobal(L, "RetFrom_GetNextCharInfo");
  if (!lua_istable(L, -1)) THROW_GAME_EXCEPTION("RetFrom_GetNextCharInfo is not a table");
  for (int i = 0; i < 9; ++i) {
    lua_rawgeti(L, -1, i + 1);
    values[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

}  // namespace

void CTextFont::BuildRichString(CRenderString* string, nScript::Table& spellUtil) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) THROW_GAME_EXCEPTION("Rich text without a Lua state");
  string->ReturnFragments();
  CTextBuffers::Reserve(1, "Rich text");
  lua::CLuaStackGuard guard(L);
  spellUtil.PushValue();
  const int table = lua_gettop(L);
  if (!lua_istable(L, table)) THROW_GAME_EXCEPTION("SpellUtil is not a table");

  const ST_T_FRAGMENT chunk = CTextBuffers::PopChunk();
  UINT characters = 0;
  try {
    ST_TEXT_VERTEX* out = CTextBuffers::Lock(chunk, CTextBuffers::CHUNK_VERTICES);
    try {
      float info[9];
      for (NextCharInfo(L, table, info); TruncateToInt(info[0]) != 0; NextCharInfo(L, table, info)) {
        const int code = TruncateToInt(info[0]);
        if (code < 0 || code >= static_cast<int>(CGlyphTable::GLYPH_COUNT))
          THROW_GAME_EXCEPTION("Rich text character code " + std::to_string(code) + " is not 1 to 255");
        if (characters == CTextBuffers::QUADS_PER_CHUNK)
          THROW_GAME_EXCEPTION("Rich text holds more than " + std::to_string(CTextBuffers::QUADS_PER_CHUNK) +
                               " characters");
        const ST_GLYPH& glyph = m_Glyphs[static_cast<unsigned char>(code)];
        for (int k = 0; k < 4; ++k)
          out[4 * characters + k] =
              ST_TEXT_VERTEX{info[1 + 2 * k] - 0.5f, info[2 + 2 * k] - 0.5f, 0.0f, glyph.m_fU[k], glyph.m_fV[k]};
        ++characters;
      }
    } catch (...) {
      CTextBuffers::Unlock();
      throw;
    }
    CTextBuffers::Unlock();
  } catch (...) {
    CTextBuffers::PushChunk(chunk);
    throw;
  }
  string->m_Fragments.Push(ST_T_FRAGMENT{chunk.m_nFirstVertex, 4 * characters, 2 * characters});
  string->SetFontPointer(this);
  if (std::find(m_Strings.begin(), m_Strings.end(), string) == m_Strings.end()) m_Strings.push_back(string);
}

void CTextFont::DetachString(CRenderString* string) {
  string->ReturnFragments();
  m_Strings.remove(string);
}

void CTextFont::UpdateStrings() {
  for (CRenderString* string : m_Strings) string->Update(0.0f);
}

void CTextFont::RenderStrings() {
  if (m_Strings.empty() || g_pD3DDevice == nullptr) return;
  g_pD3DDevice->SetTexture(0, m_pTexture->GetD3DBaseTexture());
  for (CRenderString* string : m_Strings)
    if (string->IsDrawable()) string->DrawFragments();
}
