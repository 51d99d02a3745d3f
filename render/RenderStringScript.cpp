// CRenderString's faces towards Lua: the table object "String" and rich text laid out by
// the scripts' SpellUtil.
#include <string>

#include "core/GameException.h"
#include "render/RenderString.h"
#include "render/TextFont.h"
#include "render/TextManager.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/Table.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

namespace {

// stringTab[index], which must be a string (or a number, as Lua converts it).
std::string FieldString(lua_State* L, int table, int index) {
  lua_rawgeti(L, table, index);
  size_t length = 0;
  const char* text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &length)
                                                                                         : nullptr;
  if (text == nullptr) THROW_GAME_EXCEPTION("String: stringTab[" + std::to_string(index) + "] must be a string");
  std::string value(text, length);
  lua_pop(L, 1);
  return value;
}

float FieldNumber(lua_State* L, int table, int index, bool optional, float byDefault) {
  lua_rawgeti(L, table, index);
  float value = byDefault;
  if (lua_type(L, -1) == LUA_TNUMBER)
    value = static_cast<float>(lua_tonumber(L, -1));
  else if (!optional || !lua_isnil(L, -1))
    THROW_GAME_EXCEPTION("String: stringTab[" + std::to_string(index) + "] must be a number");
  lua_pop(L, 1);
  return value;
}

}  // namespace

CRenderString::CRenderString(lua_State* L, CCollector* collector) : CRenderObject2D("String", collector) {
  m_vSize = D3DXVECTOR2(0, 0);
  m_bSizeDirty = true;
  m_bPositionDirty = true;
  if (!lua_istable(L, 1)) THROW_GAME_EXCEPTION("String: the argument must be a table (stringTab)");
  lua::CLuaStackGuard guard(L);
  const std::string text = FieldString(L, 1, 1);
  const float x = FieldNumber(L, 1, 2, false, 0.0f);
  const float y = FieldNumber(L, 1, 3, false, 0.0f);
  const std::string align = FieldString(L, 1, 4);
  const std::string font = FieldString(L, 1, 5);
  const float size = FieldNumber(L, 1, 6, false, 0.0f);
  const std::string texture = FieldString(L, 1, 7);
  const float alpha = FieldNumber(L, 1, 8, true, 1.0f);
  try {
    Set(x, y, size, text, font, align.empty() ? '\0' : align[0], 1, texture, alpha, false, false);
  } catch (...) {
    LetGo();
    throw;
  }
  Show();
}

void CRenderString::SetRichText(nScript::Table& richText) {
  DetachFromFont();
  SetFontPointer(nullptr);
  SetPosition(0, 0);
  SetSize(1, 1);
  SetAlpha(1.0f);
  m_sText.clear();
  Show();
  SetTexture(std::string());
  m_fWidth = 0.0f;
  m_fHeight = 0.0f;
  m_nMode = 2;
  m_cAlign = '<';
  m_bSelfDrawn = false;

  const nScript::Table font = richText.GetTable("Font");
  CTextManager* manager = CTextManager::GetCurrent();
  if (manager == nullptr) THROW_GAME_EXCEPTION("Rich text without a current text manager");
  SetFontPointer(manager->GetFont(font.GetString(1)));
  SetTexture(font.GetString(2));
  SetAlpha(font.GetNumber(3, 1.0f));

  nScript::Table spellUtil("SpellUtil");
  lua_State* L = nScript::g_pLuaState;
  {
    lua::CLuaStackGuard guard(L);
    spellUtil.PushValue();
    if (!lua_istable(L, -1)) THROW_GAME_EXCEPTION("SpellUtil is not a table");
    nScript::CLuaGate::GetField(L, -1, "PreProcessText");
    if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION("SpellUtil.PreProcessText is not a function");
    richText.PushValue();
    const nScript::CScriptCall scriptCall;
    nScript::CLuaGate::Call(L, 1, 0);
  }
  m_pFont->BuildRichString(this, spellUtil);
}
