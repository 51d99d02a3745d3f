#pragma once
// The scripts' vector, matrix and random helpers: LuaWrapper() returns a plain table whose
// element 0 holds a new CLuaWrapper (kept by the global collector until shutdown) and whose
// fields call the functions below with the colon syntax: w:Vec3Length(v).
//
// Vectors are tables with the number fields x, y, z; matrices are tables of four row
// tables of four numbers (matrix[i][j] = row i, column j of the row-major D3DX matrix).
// Vector and matrix arguments are read through the value layer as free tables named
// "VectorIn" and "MatrixIn": a vector field that is not a number throws the layer's
// message (VectorIn["x"] - не число.), a matrix element that is not a number reads as 0.
#include <lua.hpp>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "script/LuaTableMethod.h"

class CCollector;

class CLuaWrapper : public CUpdateObject {
 public:
  static const ST_LUA_TABLE_METHOD<CLuaWrapper>* LuaTableMethods();

  // Made by the creation function "LuaWrapper"; it reads no arguments.
  CLuaWrapper(lua_State* L, CCollector* collector);
  ~CLuaWrapper() noexcept(false) override = default;

  // w:MatrixRotationAxis(axis, radians) -> matrix
  int MatrixRotationAxis(lua_State* L);
  // w:Vec3Transform(v, matrix) -> vector, divided by w
  int Vec3Transform(lua_State* L);
  // w:Vec3Length(v) -> number
  int Vec3Length(lua_State* L);
  // w:Vec3LengthSq(v) -> number
  int Vec3LengthSq(lua_State* L);
  // w:GetPerp(v) -> a unit vector perpendicular to v with y >= 0
  int GetPerp(lua_State* L);
  // w:MatrixRotationY(degrees) -> matrix
  int MatrixRotationY(lua_State* L);
  // w:RandBetween(a, b) -> number
  int RandBetween(lua_State* L);
  // w:GetHeight(x, z) -> the terrain height, -10000 off the map
  int GetHeight(lua_State* L);

  // The computations behind GetPerp and MatrixRotationY.
  static D3DXVECTOR3 Perpendicular(const D3DXVECTOR3& v);
  static D3DXMATRIX RotationYDegrees(float degrees);
};

// Sets the global "LuaWrapper" to the creation function (the engine's class list calls it).
void RegisterLuaWrapper();
