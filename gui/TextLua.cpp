// The Lua method set of "Text" (and "ToolTip").
#include "gui/LuaArgs.h"
#include "gui/Text.h"
#include "script/TableGive.h"

namespace nGUI {

// The script must pass a string as argument 1. The 0 returned tells Lua that there are no results.
int Text::LuaSetText(nScript::TableGet& args) {
  SetText(RequireString(args, 1));
  return 0;
}

// Values streamed into a TableGive become the Lua results, and its m_nCount is the number of them
// that the method has to return.
int Text::LuaGetText(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_pString->GetText();
  return out.m_nCount;
}

// The string's colour only: a glow still ends in the colour given at construction.
int Text::LuaSetColorTex(nScript::TableGet& args) {
  m_pString->SetTexture(RequireString(args, 1));
  return 0;
}

// UpdateNow follows at once, so the new place does not wait for the next update.
int Text::LuaSetPos(nScript::TableGet& args) {
  SetPosition(RequireNumber(args, 1), RequireNumber(args, 2));
  UpdateNow();
  return 0;
}

int Text::LuaGetPos(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_vPosition.x << m_vPosition.y;
  return out.m_nCount;
}

// The number goes to SetAlpha unchanged, with no range check here.
int Text::LuaSetTrnsp(nScript::TableGet& args) {
  SetAlpha(RequireNumber(args, 1));
  return 0;
}

// Wraps a local string, not the element's own text: no SetText is called here. The script gets
// that string first and WordWrap's number second.
int Text::LuaWidthing(nScript::TableGet& args) {
  std::string text = RequireString(args, 1);
  const int result = m_pString->WordWrap(text, RequireNumber(args, 2));
  nScript::TableGive out;
  out << text << result;
  return out.m_nCount;
}

// Arguments are ignored, so passing false does not undo the effect.
int Text::LuaSetStriked(nScript::TableGet& /*args*/) {
  m_pString->LoadEffect("textStriked", false);
  return 0;
}

int Text::LuaWidth(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << GetWidth();
  return out.m_nCount;
}

int Text::LuaHeight(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << GetHeight();
  return out.m_nCount;
}

int Text::LuaAnimCredits(nScript::TableGet& args) {
  AnimCredits(RequireNumber(args, 1), RequireNumber(args, 2), RequireNumber(args, 3));
  return 0;
}

// Only reads the flag, unlike NeedGlowOnEnter, which sets one.
int Text::LuaNeedAnimCredits(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bAnimCredits;
  return out.m_nCount;
}

int Text::LuaAnimNext(nScript::TableGet& /*args*/) {
  AnimNext();
  return 0;
}

// Argument 1 is converted to bool without one of the Require checks used by the other setters.
int Text::LuaNeedGlowOnEnter(nScript::TableGet& args) {
  m_bGlowOnEnter = static_cast<bool>(args[1]);
  return 0;
}

// The array is static, so the returned pointer stays valid after the call. The pair of nulls marks
// the end and must stay last; a new method goes before it.
const ST_LUA_METHOD<Text>* Text::LuaMethods() {
  static const ST_LUA_METHOD<Text> methods[] = {{"SetText", &Text::LuaSetText},
                                                {"GetText", &Text::LuaGetText},
                                                {"SetColorTex", &Text::LuaSetColorTex},
                                                {"SetPos", &Text::LuaSetPos},
                                                {"GetPos", &Text::LuaGetPos},
                                                {"SetTrnsp", &Text::LuaSetTrnsp},
                                                {"Widthing", &Text::LuaWidthing},
                                                {"SetStriked", &Text::LuaSetStriked},
                                                {"Width", &Text::LuaWidth},
                                                {"Height", &Text::LuaHeight},
                                                {"AnimCredits", &Text::LuaAnimCredits},
                                                {"NeedAnimCredits", &Text::LuaNeedAnimCredits},
                                                {"AnimNext", &Text::LuaAnimNext},
                                                {"NeedGlowOnEnter", &Text::LuaNeedGlowOnEnter},
                                                {nullptr, nullptr}};
  return methods;
}

// ToolTip names Text as its LuaBase, so a change to the method set above reaches that class too.
void RegisterTextClass() { CLuaClass<Text>::Register("Text"); }

}  // namespace nGUI
