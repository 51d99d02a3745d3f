#include "render/LuaWrapper.h"

#include <cmath>

#include "core/RandBetween.h"
#include "core/RefPtr.h"
#include "render/iHeightMap.h"
#include "script/FloatToNumber.h"
#include "script/LOTable.h"
#include "script/LuaGate.h"
#include "script/LuaTableObject.h"
#include "script/TableGet.h"

namespace {

// The value layer reads the stack of the call in progress (a coroutine's, perhaps) while a
// function runs.
class CLayerStateScope {
 public:
  explicit CLayerStateScope(lua_State* L) : m_pSaved(lua::g_pLuaState) { lua::g_pLuaState = L; }
  ~CLayerStateScope() { lua::g_pLuaState = m_pSaved; }
  CLayerStateScope(const CLayerStateScope&) = delete;
  CLayerStateScope& operator=(const CLayerStateScope&) = delete;

 private:
  lua_State* m_pSaved;
};

// Takes the vector at stack index 2 off the stack (the arguments after it move down).
D3DXVECTOR3 TakeVector() {
  lua::CLOTable vector(2, "VectorIn");
  const float x = vector.GetNumber("x");
  const float y = vector.GetNumber("y");
  const float z = vector.GetNumber("z");
  return D3DXVECTOR3(x, y, z);
}

// Takes the matrix at stack index 2 off the stack; an element that is not a number, or
// that sits in a row that is not a table, reads as 0.
D3DXMATRIX TakeMatrix() {
  lua::CLOTable matrix(2, "MatrixIn");
  D3DXMATRIX m;
  for (int i = 0; i < 4; ++i) {
    const float row = static_cast<float>(i + 1);
    CRefPtr<lua::CLOTable> values;
    if (matrix.GetType(row) == LUA_TTABLE) values = matrix.GetTable(row);
    for (int j = 0; j < 4; ++j) m.m[i][j] = values ? values->GetNumber(static_cast<float>(j + 1)) : 0.0f;
  }
  return m;
}

void PushNumber(lua_State* L, float value) { lua_pushnumber(L, nScript::FloatToNumber(value)); }

void SetNumberField(lua_State* L, const char* key, float value) {
  PushNumber(L, value);
  nScript::CLuaGate::SetField(L, -2, key);
}

void PushVector(lua_State* L, const D3DXVECTOR3& v) {
  lua_createtable(L, 0, 3);
  SetNumberField(L, "x", v.x);
  SetNumberField(L, "y", v.y);
  SetNumberField(L, "z", v.z);
}

void PushMatrix(lua_State* L, const D3DXMATRIX& m) {
  lua_createtable(L, 4, 0);
  for (int i = 0; i < 4; ++i) {
    lua_createtable(L, 4, 0);
    for (int j = 0; j < 4; ++j) {
      PushNumber(L, m.m[i][j]);
      lua_rawseti(L, -2, j + 1);
    }
    lua_rawseti(L, -2, i + 1);
  }
}

// Degrees to radians as the game has always converted them: 0.0174533 in single precision.
constexpr float DEGREES_TO_RADIANS = 0.0174533f;

// The light that GetPerp's shadow projection uses: a point light 100 units above the origin.
const D3DXVECTOR4 PERP_LIGHT(0.0f, 100.0f, 0.0f, 1.0f);

}  // namespace

CLuaWrapper::CLuaWrapper(lua_State* /*L*/, CCollector* collector) : CUpdateObject("LuaWrapper", collector) {}

D3DXVECTOR3 CLuaWrapper::Perpendicular(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  // The shadow of the tip of n, cast from the light onto the plane through the origin with
  // normal n, lies in that plane: a direction perpendicular to n.
  const D3DXPLANE plane(n.x, n.y, n.z, 0.0f);
  D3DXMATRIX shadow;
  D3DXMatrixShadow(&shadow, &PERP_LIGHT, &plane);
  D3DXVECTOR3 r;
  D3DXVec3TransformCoord(&r, &n, &shadow);
  D3DXVec3Normalize(&r, &r);
  // Pointed upwards. The whole vector turns round, so that it stays perpendicular.
  if (r.y < 0.0f) r = -r;
  return r;
}

D3DXMATRIX CLuaWrapper::RotationYDegrees(float degrees) {
  const float radians = degrees * DEGREES_TO_RADIANS;
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, radians);
  return m;
}

int CLuaWrapper::MatrixRotationAxis(lua_State* L) {
  CLayerStateScope scope(L);
  const D3DXVECTOR3 axis = TakeVector();
  const float angle = static_cast<float>(lua_tonumber(L, 2));
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &axis, angle);
  PushMatrix(L, m);
  return 1;
}

int CLuaWrapper::Vec3Transform(lua_State* L) {
  CLayerStateScope scope(L);
  const D3DXVECTOR3 v = TakeVector();
  const D3DXMATRIX m = TakeMatrix();
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  PushVector(L, out);
  return 1;
}

int CLuaWrapper::Vec3Length(lua_State* L) {
  CLayerStateScope scope(L);
  const D3DXVECTOR3 v = TakeVector();
  PushNumber(L, D3DXVec3Length(&v));
  return 1;
}

int CLuaWrapper::Vec3LengthSq(lua_State* L) {
  CLayerStateScope scope(L);
  const D3DXVECTOR3 v = TakeVector();
  PushNumber(L, D3DXVec3LengthSq(&v));
  return 1;
}

int CLuaWrapper::GetPerp(lua_State* L) {
  CLayerStateScope scope(L);
  PushVector(L, Perpendicular(TakeVector()));
  return 1;
}

int CLuaWrapper::MatrixRotationY(lua_State* L) {
  PushMatrix(L, RotationYDegrees(static_cast<float>(lua_tonumber(L, 2))));
  return 1;
}

int CLuaWrapper::RandBetween(lua_State* L) {
  const float a = static_cast<float>(lua_tonumber(L, 2));
  const float b = static_cast<float>(lua_tonumber(L, 3));
  PushNumber(L, ::RandBetween(a, b));
  return 1;
}

int CLuaWrapper::GetHeight(lua_State* L) {
  float x = 0.0f;
  float z = 0.0f;
  {
    const nScript::TableGet args("GetHeight args", 3, false);
    x = args[2];
    z = args[3];
  }
  PushNumber(L, iHeightMap::GetTerrainHeight(x, z));
  return 1;
}

const ST_LUA_TABLE_METHOD<CLuaWrapper>* CLuaWrapper::LuaTableMethods() {
  static const ST_LUA_TABLE_METHOD<CLuaWrapper> methods[] = {{"MatrixRotationAxis", &CLuaWrapper::MatrixRotationAxis},
                                                             {"Vec3Transform", &CLuaWrapper::Vec3Transform},
                                                             {"Vec3Length", &CLuaWrapper::Vec3Length},
                                                             {"Vec3LengthSq", &CLuaWrapper::Vec3LengthSq},
                                                             {"GetPerp", &CLuaWrapper::GetPerp},
                                                             {"MatrixRotationY", &CLuaWrapper::MatrixRotationY},
                                                             {"RandBetween", &CLuaWrapper::RandBetween},
                                                             {"GetHeight", &CLuaWrapper::GetHeight},
                                                             {nullptr, nullptr}};
  return methods;
}

void RegisterLuaWrapper() { CLuaTableObject<CLuaWrapper>::Register("LuaWrapper"); }
