#pragma once
// A handle to a Lua value, normally a table, kept alive by a reference in the Lua registry.
// Handles copy freely (each copy takes its own reference). Every read and write is raw (no
// metamethods) and leaves the Lua stack as it found it.
//
// Numbers cross as float; a float is written as the double of its shortest decimal form
// (FloatToNumber), so that 0.1f equals a script's 0.1. A field read as a string must hold a
// string or a number, and a handle read or written through must refer to a table:
// otherwise CGameException names the field.
#include <string>

#include <lua.hpp>

#include "script/VMObjImpl.h"
#include "script/iScriptable.h"

namespace nScript {

class Function;

class Table : public VMObjImpl {
 public:
  class KeyRef;
  class IndexRef;
  class StringKeyRef;
  class OwnedRef;
  class OwnedStringKeyRef;
  class base_for_iterator;
  class iterator;
  class i_iterator;

  enum class ECreate { New };
  static constexpr int BEGIN_TAG = 12345;
  static constexpr int END_TAG = 54321;

  // An empty handle.
  Table() = default;
  // The global table of that name; throws "." + name + " - не Lua-таблица." otherwise.
  explicit Table(const char* name);
  // A new empty table.
  explicit Table(ECreate);
  // Whatever value is at the stack index (nil gives an empty handle).
  explicit Table(int stackIndex);
  Table(const Table& other);
  // Moves take the other handle's reference over; the other handle becomes empty.
  Table(Table&& other) noexcept;
  Table& operator=(const Table& other);
  Table& operator=(Table&& other) noexcept(false);
  ~Table() noexcept(false) override;

  // Pushes the table for an iterator and returns BEGIN_TAG.
  int begin() const;
  int end() const { return END_TAG; }

  bool GetBool(int index) const;
  bool GetBool(const char* key) const;
  bool GetBool(int index, bool byDefault) const;
  bool GetBool(const char* key, bool byDefault) const;

  float GetNumber(int index) const;
  float GetNumber(const char* key) const;
  float GetNumber(const std::string& key) const { return GetNumber(key.c_str()); }
  float GetNumber(int index, float byDefault) const;
  float GetNumber(const char* key, float byDefault) const;
  float GetNumber(const std::string& key, float byDefault) const { return GetNumber(key.c_str(), byDefault); }

  std::string GetString(int index) const;
  std::string GetString(const char* key) const;
  std::string GetString(int index, const char* byDefault) const;
  std::string GetString(const char* key, const char* byDefault) const;

  Table GetTable(int index) const;
  Table GetTable(const char* key) const;
  Table GetTable(int index, const Table& byDefault) const;
  Table GetTable(const char* key, const Table& byDefault) const;
  Table GetTable(const std::string& key, const Table& byDefault) const { return GetTable(key.c_str(), byDefault); }

  // The function at the field, bound to this table as self (no type check).
  Function GetFunction(int index) const;
  Function GetFunction(const char* key) const;
  Function GetFunction(const std::string& key) const;

  // Lua's type code of the field: LUA_TNIL (also for a missing field) to LUA_TTHREAD.
  int GetType(int index) const;
  int GetType(const char* key) const;
  bool IsFunction(const char* key) const { return GetType(key) == LUA_TFUNCTION; }

  // The program object held by the field. Null for nil and for an object already deleted;
  // a field that holds anything else, or an object of another class, throws.
  template <class T>
  T* GetObject(const char* key) const;

  // The state of a thread value, null for anything else.
  lua_State* GetThread(int index) const;
  lua_State* GetThread(const char* key) const;

  // Length of the array part.
  int GetSize() const;

  void SetBool(int index, bool value) const;
  void SetBool(const char* key, bool value) const;
  void SetNumber(int index, float value) const;
  void SetNumber(const char* key, float value) const;
  void SetNumber(const std::string& key, float value) const { SetNumber(key.c_str(), value); }
  void SetString(int index, const char* value) const;
  void SetString(const char* key, const char* value) const;
  void SetTable(int index, const Table& value) const;
  void SetTable(const char* key, const Table& value) const;
  void SetTable(const std::string& key, const Table& value) const { SetTable(key.c_str(), value); }
  // Stores the function value; its self table is not stored.
  void SetFunction(int index, const Function& value) const;
  void SetFunction(const char* key, const Function& value) const;
  void SetNil(int index) const;
  void SetNil(const char* key) const;
  void SetNil(const std::string& key) const { SetNil(key.c_str()); }
  // Stores what the object's Push pushes (nil for a null object).
  void SetObject(int index, iScriptable* object) const;
  void SetObject(const char* key, iScriptable* object) const;
  void SetObject(const std::string& key, iScriptable* object) const { SetObject(key.c_str(), object); }

  // Pushes the table and t[index] (or t[key]) and leaves both on the stack; the IsSet forms
  // answer whether that value is not nil.
  void PushPair(int index) const;
  bool PushPairIsSet(int index) const;
  bool PushPairIsSet(const char* key) const;

  // Calls the script function utils.FindObjectAndClear with this table, then empties the handle.
  void FindObjectAndClear();

  // Raw equality of the two referenced values.
  bool operator==(const Table& other) const;

  // Pushes the referenced value (nil for an empty handle).
  void PushValue() const;
  bool IsEmpty() const { return m_nRef <= 0; }

  KeyRef operator[](const char* key) const;
  IndexRef operator[](int index) const;
  StringKeyRef operator[](const std::string& key) const;

  int m_nRef = LUA_REFNIL;

 private:
  // Pushes the table; throws, naming the field, when the handle holds no table.
  void PushTable(const char* key) const;
  void PushTable(int index) const;
  // Pushes the table and the field's value.
  void PushField(int index) const;
  void PushField(const char* key) const;
  // Pushes the table and the key; the value to store goes on top, then RawSet.
  static void RawSet();
  // The live object held by the field, null for nil or a deleted object; throws when the
  // field holds anything else.
  iScriptable* FieldObject(const char* key) const;
  [[noreturn]] static void ThrowWrongObject(const char* key);
};

// Takes a registry reference to the value at the stack index (LUA_REFNIL for nil).
int MakeRef(lua_State* L, int stackIndex);
// Releases a reference taken by MakeRef.
void FreeRef(lua_State* L, int ref);
// A second reference to the value of a reference (LUA_REFNIL stays LUA_REFNIL).
int CopyRef(lua_State* L, int ref);

template <class T>
T* Table::GetObject(const char* key) const {
  iScriptable* object = FieldObject(key);
  if (object == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(object);
  if (typed == nullptr) ThrowWrongObject(key);
  return typed;
}

}  // namespace nScript

#include "script/TableRef.h"
#include "script/TableIterator.h"
