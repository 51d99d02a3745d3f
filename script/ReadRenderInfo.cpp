#include "script/ReadRenderInfo.h"

#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "platform/D3DX9Math.h"
#include "script/RestoreStack.h"
#include "script/Table.h"
#include "script/VM.h"

namespace {

using nScript::Table;

// t[key] when it is a table; an empty handle otherwise.
Table SubTable(const Table& t, const char* key) { return t.GetType(key) == LUA_TTABLE ? t.GetTable(key) : Table(); }
Table SubTable(const Table& t, int index) { return t.GetType(index) == LUA_TTABLE ? t.GetTable(index) : Table(); }
float Number(const Table& t, int index) { return t.IsEmpty() ? 0.0f : t.GetNumber(index); }

D3DCOLORVALUE Color(const Table& t, const char* key) {
  const Table c = SubTable(t, key);
  return {Number(c, 1), Number(c, 2), Number(c, 3), Number(c, 4)};
}

}  // namespace

void ST_LIGHT_INFO::Read(const Table& t, bool full) {
  m_Light = D3DLIGHT9{};
  int type = D3DLIGHT_DIRECTIONAL;
  m_bEnabled = true;
  if (full) {
    m_bEnabled = t.GetBool("Enable");
    type = TruncateToInt(t.GetNumber("Type"));
  }
  m_Light.Type = static_cast<D3DLIGHTTYPE>(type);
  if (type != D3DLIGHT_DIRECTIONAL) return;
  const Table direction = SubTable(t, "Direction");
  const D3DXVECTOR3 raw(Number(direction, 1), Number(direction, 2), Number(direction, 3));
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, &raw);
  m_Light.Direction = unit;
  m_Light.Diffuse = Color(t, "Diffuse");
  m_Light.Ambient = Color(t, "Ambient");
  m_Light.Specular = Color(t, "Specular");
}

void CReadRenderInfo::Load() {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) THROW_GAME_EXCEPTION("CReadRenderInfo::Load - нет Lua-машины");
  const nScript::RestoreStack guard;
  vm->DoFile("render_info");
  const Table globals(LUA_GLOBALSINDEX);
  const Table ambient = SubTable(globals, "GlobalAmbient");
  for (int k = 0; k < 4; ++k) m_fAmbient[k] = Number(ambient, k + 1);
  const Table lights = SubTable(globals, "Light");
  const int count = lights.IsEmpty() ? 0 : lights.GetSize();
  for (int i = 1; i <= count; ++i) {
    ST_LIGHT_INFO light;
    light.Read(SubTable(lights, i), true);
    m_Lights.push_back(light);
  }
}
