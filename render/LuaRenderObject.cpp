#include "render/LuaRenderObject.h"

#include <string>

#include "core/GameException.h"
#include "core/Scene.h"
#include "script/ScriptObjectScene.h"
#include "script/TableGet.h"
#include "script/TableGive.h"

namespace {

bool IsSet(const nScript::Function& function) { return function.m_nRef > 0; }

// Counts a call into the object's table as a method call on the object, so that a script
// deleting the object from inside it only marks it (the object goes when that is safe).
class CScriptCallCount {
 public:
  explicit CScriptCallCount(nScript::iScriptable* object) : m_pObject(object) { ++m_pObject->m_nScriptCalls; }
  ~CScriptCallCount() { --m_pObject->m_nScriptCalls; }
  CScriptCallCount(const CScriptCallCount&) = delete;
  CScriptCallCount& operator=(const CScriptCallCount&) = delete;

 private:
  nScript::iScriptable* m_pObject;
};

}  // namespace

CLuaRenderObject::CLuaRenderObject(nScript::TableGet& args) : CRenderObject(std::string(), nullptr) {
  {
    nScript::Function clone("clone");
    nScript::TableGive give;
    give << args.GetTable(1);
    const nScript::TableGet copy = clone.CallUnboundWith(give, 1);
    const int index = copy.StackIndex(1);
    if (index == 0 || !lua_istable(nScript::g_pLuaState, index))
      THROW_GAME_EXCEPTION("RenderObject: clone вернула не таблицу.");
    m_table = copy.GetTable(1);
  }
  m_fStep = m_table.GetNumber("timeToUpdate", FIXED_STEP_MS);
  const struct {
    const char* name;
    nScript::Function* slot;
  } slots[] = {{"Init", &m_Init},
               {"DeInit", &m_DeInit},
               {"UpdateRender", &m_UpdateRender},
               {"Update", &m_Update},
               {"Render", &m_Render}};
  for (const auto& entry : slots) {
    if (m_table.IsFunction(entry.name)) *entry.slot = m_table.GetFunction(entry.name);
  }
  if (g_pBattleScriptScene != nullptr) static_cast<CCollector*>(g_pBattleScriptScene)->AddObject(this);
}

CLuaRenderObject::~CLuaRenderObject() noexcept(false) {
  // From here on no script reaches the object: its values read as deleted.
  m_bDeletePending = true;
  if (IsSet(m_DeInit)) m_DeInit.Call(0);
}

bool CLuaRenderObject::CanDelete() const { return m_table.GetBool("canDelete", false); }

void CLuaRenderObject::Update(float elapsedMs) {
  // m_bDeletePending: a script's delete that came while the table's functions ran.
  if (m_bDelete || m_bDeletePending || CanDelete()) {
    delete this;
    return;
  }
  {
    CScriptCallCount count(this);
    if (IsSet(m_UpdateRender)) {
      nScript::TableGive give;
      give << elapsedMs;
      m_UpdateRender.CallWith(give, 0);
    }
    if (!m_bDeletePending) CRenderObject::Update(elapsedMs);
  }
  if (m_bDeletePending && m_nScriptCalls == 0) delete this;
}

void CLuaRenderObject::FixedUpdate() {
  if (m_bDelete || m_bDeletePending || !IsSet(m_Update)) return;
  m_Update.Call(0);
  if (CanDelete()) m_bDelete = true;
}

void CLuaRenderObject::Render() {
  if (!IsSet(m_Render) || m_bDeletePending) return;
  // A delete from inside waits for the next update: the scene's drawing walk must not
  // lose the object under it.
  CScriptCallCount count(this);
  m_Render.Call(0);
}

int CLuaRenderObject::LuaTable(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_table;
  return out.m_nCount;
}

int CLuaRenderObject::LuaInit(nScript::TableGet& /*args*/) {
  if (IsSet(m_Init)) m_Init.Call(0);
  return 0;
}

int CLuaRenderObject::LuaDelete(nScript::TableGet& /*args*/) {
  m_bDelete = true;
  return 0;
}

const ST_LUA_METHOD<CLuaRenderObject>* CLuaRenderObject::LuaMethods() {
  static const ST_LUA_METHOD<CLuaRenderObject> methods[] = {{"Delete", &CLuaRenderObject::LuaDelete},
                                                            {"Table", &CLuaRenderObject::LuaTable},
                                                            {"Init", &CLuaRenderObject::LuaInit},
                                                            {nullptr, nullptr}};
  return methods;
}

void RegisterRenderObjectClass() { CLuaClass<CLuaRenderObject>::Register("RenderObject"); }
