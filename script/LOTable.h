#pragma once
// A table of the value layer. It knows its parent and its key, so that it can name itself
// by its path in messages (GLOBAL.Actions[2.0000]); the typed getters by key check the Lua
// type and throw CGameException with that path (source "CLua"). A child holds no count on
// its parent: the parent must outlive it. Every operation leaves the stack as it found it.
#include <string>

#include "script/LuaObject.h"

namespace lua {

class CLOTable : public CLuaObject {
 public:
  enum EKeyType { KEY_STRING = 0, KEY_NUMBER = 1, KEY_NONE = 2 };

  // The table of globals, named "GLOBAL".
  CLOTable();
  // A new empty table with that name.
  explicit CLOTable(const std::string& name);
  // The value at the stack index, taken off the stack (negative indexes count from the top).
  CLOTable(int stackIndex, const std::string& name);
  CLOTable(int stackIndex, const std::string& key, CLOTable* parent);
  CLOTable(int stackIndex, float key, CLOTable* parent);
  // The value on top of the stack, popped, as parent[key].
  CLOTable(const std::string& key, CLOTable* parent);
  CLOTable(float key, CLOTable* parent);
  CLOTable(const CLOTable& other);
  CLOTable& operator=(const CLOTable& other);
  ~CLOTable() noexcept(false) override;

  using CLuaObject::GetBool;
  using CLuaObject::GetFunction;
  using CLuaObject::GetLightUserData;
  using CLuaObject::GetNumber;
  using CLuaObject::GetString;
  CLOTable* GetTable() override { return this; }

  // Typed getters by key: a wrong type throws path + "[\"" + key + "\"] - не ...".
  float GetNumber(const std::string& key);
  std::string GetString(const std::string& key);
  bool GetBool(const std::string& key);
  CLOTable* GetTable(const std::string& key);
  CLOLuaFunction* GetFunction(const std::string& key);
  void* GetLightUserData(const std::string& key);

  // Getters by index: no type check (0, "", false, null for other types), except the
  // function getter, which throws path + "[" + index + "] - не функция.".
  float GetNumber(float index);
  std::string GetString(float index);
  bool GetBool(float index);
  void* GetLightUserData(float index);
  CLOTable* GetTable(float index);
  CLOLuaFunction* GetFunction(float index);

  // A new value object of the field's type; null for a full userdata or a thread.
  CLuaObject* Get(const std::string& key);
  CLuaObject* Get(float index);
  int GetType(const std::string& key);
  int GetType(float index);
  int GetSize();
  // Leaves the field's value on the stack.
  void Push(const std::string& key);
  void Push(float index);

  void SetNumber(const std::string& key, float value);
  void SetNumber(float index, float value);
  void SetString(const std::string& key, const std::string& value);
  void SetString(float index, const std::string& value);
  void SetBool(const std::string& key, bool value);
  void SetBool(float index, bool value);
  void SetNil(const std::string& key);
  void SetNil(float index);
  void SetTable(const std::string& key, CLOTable* value);
  void SetTable(float index, CLOTable* value);
  void SetLightUserData(const std::string& key, void* value);
  void SetLightUserData(float index, void* value);

  std::string GetPath() const;

  // The first table-valued field (Lua's next order) as a new child; null when there is none,
  // when its key is neither a string nor a number, or when this table has no parent.
  CLOTable* GetFirstChild();
  // Moves this child to its parent's next table-valued field; at the end of the walk
  // m_nType becomes LUA_TNIL.
  void NextSibling();
  // parent[own key] = nil.
  void RemoveFromParent();

  int m_nRef = LUA_REFNIL;
  std::string m_sKey;
  CLOTable* m_pParent = nullptr;
  int m_nKeyType = KEY_NONE;
  float m_fKey = 0.0f;
  // The number key exactly as Lua holds it (numbers are double here), so that a walk finds
  // a key such as 0.1 again.
  lua_Number m_dKey = 0.0;

 private:
  void TakeFromStack(int stackIndex);
  void TakeTop();
  // Pushes this table and the field's value; throws when this value is not a table.
  void PushField(const std::string& key);
  void PushField(float index);
  void PushSelf();
  // Pushes this table and the key, ready for a value and RawSet.
  void PushForSet(const std::string& key);
  void PushForSet(float index);
  void PushOwnKey();
  std::string FieldName(const std::string& key) const;
  CLuaObject* MakeValue(const std::string& name, bool byIndex, float index);
};

// "%.4f" of the float, as paths print number keys.
std::string FormatKey(float key);

}  // namespace lua
