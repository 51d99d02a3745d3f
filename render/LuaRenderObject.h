#pragma once
// A render object whose whole behaviour is a Lua table: RenderObject:new(proto) makes one
// over clone(proto), and the object calls the table's functions (each with the table as
// self) to run and draw itself:
//   Init(self)             only through obj:Init()
//   UpdateRender(self, dt) every update, with the frame time
//   Update(self)           every fixed step of timeToUpdate ms (1000/30 when absent)
//   Render(self)           every render
//   DeInit(self)           when the object is destroyed
// The object deletes itself at its next update once obj:Delete() was called or the table's
// canDelete is true; a fixed step after which canDelete is true runs no further steps.
// While a battle is set up, new objects join the battle's scene, which owns them.
#include "render/RenderObject.h"
#include "script/Function.h"
#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/iScriptable.h"

class CLuaRenderObject : public CRenderObject, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CLuaRenderObject>* LuaMethods();

  // args[1] is the prototype table; the global Lua function clone must exist.
  explicit CLuaRenderObject(nScript::TableGet& args);
  // Calls the table's DeInit, when it has one.
  ~CLuaRenderObject() noexcept(false) override;

  // May delete the object: nothing may touch it after this returns.
  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override;
  void Push() override { CLuaClass<CLuaRenderObject>::Push(this); }

  // obj:Table() -> the object's own table
  int LuaTable(nScript::TableGet& args);
  // obj:Init(): the table's Init, when it has one
  int LuaInit(nScript::TableGet& args);
  // obj:Delete(): the object goes at its next update
  int LuaDelete(nScript::TableGet& args);

  const nScript::Table& GetTable() const { return m_table; }
  bool IsDeleteRequested() const { return m_bDelete; }

 private:
  // Whether the table asks for the object's deletion.
  bool CanDelete() const;

  nScript::Table m_table;
  nScript::Function m_Init;
  nScript::Function m_DeInit;
  nScript::Function m_UpdateRender;
  nScript::Function m_Update;
  nScript::Function m_Render;
  bool m_bDelete = false;
};

// Registers the Lua class "RenderObject" (the engine's class list calls it).
void RegisterRenderObjectClass();
