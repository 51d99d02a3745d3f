#include "world/Border.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Collector.h"
#include "core/Edge.h"
#include "core/GameException.h"
#include "core/GlobalCollector.h"
#include "mesh/GdlNode.h"
#include "render/RenderObject3D.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/VM.h"
#include "world/Hero.h"
#include "world/StandardBorder.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
// The registry key of the handles' metatable.
const char BORDER_HANDLE_KEY = 0;

// The methods of a border's table, in the order of their closures' index.
struct ST_BORDER_METHOD {
  const char* name;
  int (CBorder::*method)(lua_State* L);
};
constexpr ST_BORDER_METHOD BORDER_METHODS[] = {
    {"GetMovePoints", &CBorder::GetMovePoints},
    {"CalcVectorPosToNext", &CBorder::CalcVectorPosToNext},
    {"CalcVectorPosToCastle", &CBorder::CalcVectorPosToCastle},
    {"CalcUnitPos", &CBorder::CalcUnitPos},
    {"IsHeroIn", &CBorder::IsHeroIn},
    {"FindNearPoint", &CBorder::FindNearPoint},
};
constexpr int BORDER_METHOD_COUNT = static_cast<int>(sizeof(BORDER_METHODS) / sizeof(BORDER_METHODS[0]));

// The yaw of a direction in the plane: atan2(dx, dz) in [0, 2 pi).
float BorderYaw(float dx, float dz) {
  float a = std::atan2(dx, dz);
  if (a < 0.0f) a += TWO_PI;
  return a;
}

void CheckArgCount(lua_State* L, int count, const char* message, int line) {
  if (lua_gettop(L) != count) throw CGameException(message, "Border", line);
}

// tbl:Method(...): upvalue 1 is the method's position.
int DispatchBorderMethod(lua_State* L) {
  const int index = static_cast<int>(lua_tonumber(L, lua_upvalueindex(1)));
  const char* name = index >= 0 && index < BORDER_METHOD_COUNT ? BORDER_METHODS[index].name : "?";
  CBorder* self = CBorder::FromTable(L, 1);
  if (self == nullptr) CLuaClassBase::ThrowBadSelf("CBorder", name);
  CLuaClassBase::StateScope scope(L);
  return (self->*(BORDER_METHODS[index].method))(L);
}

}  // namespace

CBorder::CBorder(CCollector* collector) : CUpdateObject("CBorder", collector) { D3DXMatrixIdentity(&m_mFrame); }

CBorder::~CBorder() noexcept(false) {
  if (m_pHandle != nullptr) m_pHandle->border = nullptr;
}

void CBorder::Init(CCollector* collector, const ST_GDL_NODE& node, const std::string& texture,
                   const D3DXVECTOR2& castle, const std::string& name) {
  m_sBorderName = name;
  std::vector<D3DXVECTOR2> points;
  if (node.m_pMesh != nullptr) {
    const std::vector<std::uint8_t>& data = node.m_pMesh->m_Vertices;
    constexpr std::size_t STRIDE = 32;
    const std::size_t count = std::min<std::size_t>(node.m_pMesh->m_nVertexCount, data.size() / STRIDE);
    for (std::size_t i = 0; i < count; ++i) {
      float x = 0.0f;
      float z = 0.0f;
      std::memcpy(&x, data.data() + i * STRIDE, sizeof(float));
      std::memcpy(&z, data.data() + i * STRIDE + 8, sizeof(float));
      points.emplace_back(x, z);
    }
  }
  SetPoints(points, castle);
  PlaceStandards(collector, texture);
}

void CBorder::PlaceStandards(CCollector* collector, const std::string& texture) {
  // BorderStandartPoint[name]: pairs of point indices; a banner on every point of a pair's
  // range, facing the castle. Indices outside the ring are left out.
  if (collector == nullptr) return;
  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, "BorderStandartPoint");
  if (lua_istable(L, -1))
    nScript::CLuaGate::GetField(L, -1, m_sBorderName.c_str());
  else
    lua_pushnil(L);
  std::vector<int> pairs;
  if (lua_istable(L, -1)) {
    const int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      const double value = lua_tonumber(L, -1);
      pairs.push_back(std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : -1);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 2);
  const int count = static_cast<int>(m_Points.size());
  for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
    for (int i = std::max(pairs[k], 0); i <= pairs[k + 1] && i < count; ++i) {
      auto* banner = new CStandardBorder;
      collector->AddObject(banner);
      banner->SetGroundPosition(m_Points[i]);
      if (!texture.empty()) banner->LoadTexture(texture, 0);
      banner->m_vRotation.y = BorderYaw(m_vCastle.x - m_Points[i].x, m_vCastle.y - m_Points[i].y) * 57.29578f;
      banner->m_bRotationDirty = true;
    }
  }
}

void CBorder::SetPoints(const std::vector<D3DXVECTOR2>& points, const D3DXVECTOR2& castle) {
  m_vCastle = castle;
  m_Points = points;
  m_Directions.clear();
  for (const D3DXVECTOR2& p : points) {
    D3DXVECTOR2 d = castle - p;
    D3DXVec2Normalize(&d, &d);
    m_Directions.push_back(d);
  }
}

bool CBorder::IsPointIn(float x, float z) const {
  const Point p(x, z);
  const std::size_t n = m_Points.size();
  bool parity = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Point o(m_Points[i].x, m_Points[i].y);
    const Point d(m_Points[(i + 1) % n].x, m_Points[(i + 1) % n].y);
    switch (p.Classify(Edge(o, d))) {
      case POINT_BETWEEN:
      case POINT_ORIGIN:
      case POINT_DESTINATION:
        return true;
      case POINT_LEFT:
        if (o.y < p.y && p.y <= d.y) parity = !parity;
        break;
      case POINT_RIGHT:
        if (d.y < p.y && p.y <= o.y) parity = !parity;
        break;
      default:
        break;
    }
  }
  return parity;
}

bool CBorder::TestHeroIn() {
  const D3DXVECTOR3* hero = CHero::Instance()->GetPosition();
  m_bHeroIn = IsPointIn(hero->x, hero->z);
  return m_bHeroIn;
}

int CBorder::FindNearestPoint(float x, float z) const {
  int best = -1;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < m_Points.size(); ++i) {
    const float distance = LengthSq2D(m_Points[i].x - x, m_Points[i].y - z);
    if (best < 0 || distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

int CBorder::FindNearestPoint(CRenderObject3D* object) const {
  const D3DXVECTOR3* p = object->GetPosition();
  return FindNearestPoint(p->x, p->z);
}

unsigned CBorder::PointIndex(lua_State* L, int index, unsigned extra, const char* method) const {
  const double value = lua_tonumber(L, index);
  const double last = static_cast<double>(m_Points.size()) - 1.0 - extra;
  if (!lua_isnumber(L, index) || !std::isfinite(value) || value < 0.0 || std::floor(value) > last) {
    const std::string shown = lua_isnumber(L, index) ? std::to_string(value) : luaL_typename(L, index);
    THROW_GAME_EXCEPTION("В CBorder::" + std::string(method) + " передали индекс точки вне границы: " + shown +
                         " (точек " + std::to_string(m_Points.size()) + ")");
  }
  return static_cast<unsigned>(value);
}

int CBorder::GetMovePoints(lua_State* L) {
  CheckArgCount(L, 5, "В CBorder::GetMovePoints передали не правильные аргументы", 184);
  unsigned from = PointIndex(L, 2, 0, "GetMovePoints");
  unsigned to = PointIndex(L, 3, 0, "GetMovePoints");
  if (from > to) std::swap(from, to);
  const float offsetOut = static_cast<float>(lua_tonumber(L, 4));
  const float offsetBack = static_cast<float>(lua_tonumber(L, 5));
  lua_newtable(L);
  int n = 0;
  auto push = [&](unsigned i, float offset) {
    const D3DXVECTOR2 p = m_Points[i] + m_Directions[i] * offset;
    lua_pushnumber(L, p.x);
    lua_rawseti(L, -2, ++n);
    lua_pushnumber(L, p.y);
    lua_rawseti(L, -2, ++n);
  };
  for (unsigned i = from; i <= to; ++i) push(i, offsetOut);
  for (unsigned i = to + 1; i-- > from;) push(i, offsetBack);
  return 1;
}

int CBorder::GetMovePoint(lua_State* L) {
  CheckArgCount(L, 3, "В CBorder::GetMovePoint передали не правильные аргументы", 262);
  const unsigned i = PointIndex(L, 2, 0, "GetMovePoint");
  const float scale = static_cast<float>(lua_tonumber(L, 3));
  lua_pushnumber(L, m_Directions[i].x * scale);
  lua_pushnumber(L, m_Directions[i].y * scale);
  return 2;
}

void CBorder::SetFrame(const D3DXVECTOR2& origin, const D3DXVECTOR2& towards) {
  m_vFrameOrigin = origin;
  const float a = BorderYaw(towards.x - origin.x, towards.y - origin.y);
  const float c = std::cos(a);
  const float s = std::sin(a);
  D3DXMatrixIdentity(&m_mFrame);
  m_mFrame._11 = c;
  m_mFrame._12 = -s;
  m_mFrame._21 = s;
  m_mFrame._22 = c;
}

int CBorder::CalcVectorPosToNext(lua_State* L) {
  CheckArgCount(L, 2, "В CBorder::CalcVectorPos передали не правильные аргументы", 282);
  const unsigned i = PointIndex(L, 2, 1, "CalcVectorPosToNext");
  SetFrame(m_Points[i], m_Points[i + 1]);
  return 0;
}

int CBorder::CalcVectorPosToCastle(lua_State* L) {
  CheckArgCount(L, 2, "В CBorder::CalcVectorPos передали не правильные аргументы", 308);
  const unsigned i = PointIndex(L, 2, 0, "CalcVectorPosToCastle");
  SetFrame(m_Points[i], m_vCastle);
  return 0;
}

int CBorder::CalcUnitPos(lua_State* L) {
  CheckArgCount(L, 3, "В CBorder::CalcUnitPos передали не правильные аргументы", 336);
  const float x = static_cast<float>(lua_tonumber(L, 2));
  const float y = static_cast<float>(lua_tonumber(L, 3));
  lua_pushnumber(L, x * m_mFrame._11 + y * m_mFrame._21 + m_mFrame._41 + m_vFrameOrigin.x);
  lua_pushnumber(L, x * m_mFrame._12 + y * m_mFrame._22 + m_mFrame._42 + m_vFrameOrigin.y);
  return 2;
}

int CBorder::IsHeroIn(lua_State* L) {
  lua_pushboolean(L, m_bHeroIn ? 1 : 0);
  return 1;
}

int CBorder::FindNearPoint(lua_State* L) {
  CheckArgCount(L, 2, "В CBorder::FindNearPoint передали не правильные аргументы", 361);
  // The object is a table whose [0] is a live object of a class binding that is placed in
  // the world.
  CRenderObject3D* object = nullptr;
  if (lua_istable(L, 2)) {
    lua_rawgeti(L, 2, 0);
    if (nScript::iScriptable* live = CLuaClassBase::LiveObject(CLuaClassBase::ToObject(L, -1))) {
      object = dynamic_cast<CRenderObject3D*>(live);
    }
    lua_pop(L, 1);
  }
  if (object == nullptr) THROW_GAME_EXCEPTION("В CBorder::FindNearPoint передали не объект мира");
  if (m_Points.empty()) THROW_GAME_EXCEPTION("В CBorder::FindNearPoint передали границу без точек");
  lua_pushnumber(L, FindNearestPoint(object));
  return 1;
}

void CBorder::Register(CCollector* collector) {
  lua_State* L = nScript::g_pLuaState;
  s_pCollector = collector != nullptr ? collector : CSingleton<CGlobalCollector>::Instance();
  // The handles' metatable, the program's own (kept in the registry): stored raw.
  lua_newtable(L);
  lua_pushliteral(L, "__gc");
  lua_pushcfunction(L, CLuaGuard::Call<HandleGc>);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__metatable");
  lua_pushboolean(L, 0);
  lua_rawset(L, -3);
  lua_pushlightuserdata(L, const_cast<char*>(&BORDER_HANDLE_KEY));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, CLuaGuard::Call<Create>);
  nScript::CLuaGate::SetGlobal(L, "CBorder");
}

int CBorder::Create(lua_State* L) {
  CLuaClassBase::StateScope scope(L);
  lua_newtable(L);
  const int table = lua_gettop(L);
  // The new table is not the script's yet: its methods are stored raw.
  for (int i = 0; i < BORDER_METHOD_COUNT; ++i) {
    lua_pushstring(L, BORDER_METHODS[i].name);
    lua_pushnumber(L, i);
    lua_pushcclosure(L, CLuaGuard::Call<DispatchBorderMethod>, 1);
    lua_rawset(L, table);
  }
  auto* handle = static_cast<ST_HANDLE*>(lua_newuserdata(L, sizeof(ST_HANDLE)));
  handle->border = nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&BORDER_HANDLE_KEY));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  auto* border = new CBorder(s_pCollector);
  border->m_pHandle = handle;
  handle->border = border;
  lua_rawseti(L, table, 0);
  return 1;
}

int CBorder::HandleGc(lua_State* L) {
  auto* handle = static_cast<ST_HANDLE*>(lua_touserdata(L, 1));
  if (handle != nullptr && handle->border != nullptr) handle->border->m_pHandle = nullptr;
  return 0;
}

CBorder* CBorder::FromTable(lua_State* L, int index) {
  if (!lua_istable(L, index)) return nullptr;
  lua_rawgeti(L, index, 0);
  CBorder* border = nullptr;
  if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(ST_HANDLE) && lua_getmetatable(L, -1)) {
    lua_pushlightuserdata(L, const_cast<char*>(&BORDER_HANDLE_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_rawequal(L, -1, -2)) border = static_cast<ST_HANDLE*>(lua_touserdata(L, -3))->border;
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  return border;
}
