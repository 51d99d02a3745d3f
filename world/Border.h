#pragma once
// The territory of a castle on the world map, in the x/z plane: a ring of points, each with
// the unit direction from it towards the castle. Scripts walk units along it (paths pushed
// in or out along the directions), find the point nearest to an object and place units in
// a local frame at a border point.
//
// Scripts make borders with the global "CBorder": a table whose [0] is a handle (a full
// userdata that the border clears when it is deleted) and whose method fields are closures
// over the method's position; arguments start at stack index 2. A method on a deleted
// border, with the wrong number of arguments or with a point index outside the border
// raises an error instead of reading past the border. A border made by a script alone has
// no points: IsHeroIn answers false, CalcUnitPos works in the untouched frame, the methods
// that read points raise the index error.
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class CCollector;
class CRenderObject3D;
struct ST_GDL_NODE;

class CBorder : public CUpdateObject {
 public:
  explicit CBorder(CCollector* collector = nullptr);
  ~CBorder() noexcept(false) override;

  // Name and castle centre; standard figures from BorderStandartPoint[name] into the
  // collector; the node's vertices (32 bytes each, x at byte 0, z at byte 8) become the
  // points, each with its direction to the castle.
  void Init(CCollector* collector, const ST_GDL_NODE& node, const std::string& texture, const D3DXVECTOR2& castle,
            const std::string& name);
  // The points and directions alone (what Init takes from the node).
  void SetPoints(const std::vector<D3DXVECTOR2>& points, const D3DXVECTOR2& castle);

  // The crossing-parity test on (x, z); a point on an edge or a vertex is inside.
  bool IsPointIn(float x, float z) const;
  // The test for the hero's position, stored as the hero-inside flag and returned.
  bool TestHeroIn();
  // The first index with the smallest squared x/z distance; -1 without points.
  int FindNearestPoint(float x, float z) const;
  int FindNearestPoint(CRenderObject3D* object) const;

  // The Lua methods (index 1 is the border's table).
  int GetMovePoints(lua_State* L);
  int GetMovePoint(lua_State* L);
  int CalcVectorPosToNext(lua_State* L);
  int CalcVectorPosToCastle(lua_State* L);
  int CalcUnitPos(lua_State* L);
  int IsHeroIn(lua_State* L);
  int FindNearPoint(lua_State* L);

  // Sets the global "CBorder" to the constructor; new borders join the collector (the
  // global collector when none is given).
  static void Register(CCollector* collector = nullptr);
  // The live border of the table at the index (its [0] handle); null for anything else.
  static CBorder* FromTable(lua_State* L, int index);

  const std::string& GetBorderName() const { return m_sBorderName; }
  const std::vector<D3DXVECTOR2>& GetPoints() const { return m_Points; }
  const std::vector<D3DXVECTOR2>& GetDirections() const { return m_Directions; }
  bool IsHeroInside() const { return m_bHeroIn; }
  void ClearHeroIn() { m_bHeroIn = false; }

  // The handle's block: the border, null once it is deleted.
  struct ST_HANDLE {
    CBorder* border;
  };

 private:
  // The banners of BorderStandartPoint[name] on the ground at their points.
  void PlaceStandards(CCollector* collector, const std::string& texture);
  // The yaw angle of (dx, dz), radians in [0, 2 pi), and the frame it turns to.
  void SetFrame(const D3DXVECTOR2& origin, const D3DXVECTOR2& towards);
  // The point index argument at the stack index: whole, inside the points (i + extra too).
  unsigned PointIndex(lua_State* L, int index, unsigned extra, const char* method) const;
  static int Create(lua_State* L);
  static int HandleGc(lua_State* L);

  std::string m_sBorderName;
  D3DXVECTOR2 m_vCastle{0, 0};
  std::vector<D3DXVECTOR2> m_Points;
  std::vector<D3DXVECTOR2> m_Directions;
  bool m_bHeroIn = false;
  D3DXVECTOR2 m_vFrameOrigin{0, 0};
  D3DXMATRIX m_mFrame;
  ST_HANDLE* m_pHandle = nullptr;

  static inline CCollector* s_pCollector = nullptr;
};
