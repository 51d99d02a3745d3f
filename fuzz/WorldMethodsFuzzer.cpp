// Fuzzes the Lua methods of the world map's classes with hostile calls: the input decodes
// into a sequence of steps over a fresh Lua state holding "WorldUnit", "EnemyArmy",
// "AttackSphere", "CWorldHero" and "CBorder". A step makes an object, calls a method of a
// class on any value as self (a live or deleted object of the class or of another class,
// nil, a number, a table made to look like an object) with arguments from a list of
// hostile values (nil, booleans, NaN, the infinities, huge and negative numbers, strings,
// tables, functions, objects, numbers and strings taken from the input), deletes objects,
// deletes the hero from the program's side, or runs the armies' frames. Every call runs
// under pcall: a bad call must end in a Lua error, never in a crash, a leak or undefined
// behaviour (the sanitizers watch). The talker is left out: its calls build GUI elements
// that need a device.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/GameErrors.h"
#include "core/Singleton.h"
#include "core/UsualCollector.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/FuzzSteps.h"
#include "platform/StructuredException.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/UpdateRenderList.h"
#include "render/iHeightMap.h"
#include "script/LuaTableObject.h"
#include "script/VM.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/support/FakeCoreHost.h"
#include "world/AttackSphere.h"
#include "world/Border.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/WorldUnit.h"
#include "world/iTrigger.h"

namespace {

// What the hero and the figures read from the scripts, and the helpers the steps use: the
// live objects sit in the slots of O, M[class] is an object of the class whose methods are
// called and N[class] the sorted names of its methods.
constexpr const char* kWorldFuzzScript = R"(
Hero = {
  Inventory = { Init = function() end },
  Warrior = {
    BaseSkin = "Base",
    Skins = { Base = { Animation = { WaitWorld = {}, MoveWorld = {}, WalkBack = {}, RotateLeft = {}, RotateRight = {} } } },
    Start = { x = 12, z = -7, rot = 30, preset = "p2", to = "p1" },
    AngleIncrLeft = { 5, 10 }, AngleIncrRight = { 7 },
    beginBattleExp = 250, beginMagicExp = 40,
  },
}
Camera = { Presets = { p1 = { dist = 26, angleX = -32, angleY = 0, targetY = 2.5 } } }
Unit = { Hero = { BattleParams = {} } }
O = {}
M = {}
N = {}
Classes = { 'WorldUnit', 'EnemyArmy', 'AttackSphere', 'CWorldHero', 'CBorder' }
local function names(methods)
  local list = {}
  for name, value in pairs(methods) do
    if type(value) == 'function' then list[#list + 1] = name end
  end
  table.sort(list)
  return list
end
M.WorldUnit = WorldUnit:new('Wolf')
M.EnemyArmy = EnemyArmy:new(0, 0, 30, 'Fuzz')
M.AttackSphere = AttackSphere:new(0, 0, 50)
M.CWorldHero = CWorldHero()
M.CBorder = CBorder()
for _, class in ipairs({ 'WorldUnit', 'EnemyArmy', 'AttackSphere' }) do N[class] = names(RawMetatable(M[class]).__index) end
for _, class in ipairs({ 'CWorldHero', 'CBorder' }) do N[class] = names(M[class]) end
for i, class in ipairs(Classes) do O[i] = M[class] end
)";

constexpr int kSlots = 12;

class CFlatGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

void PushWorldFuzzSlot(lua_State* L, std::uint8_t slot) { CFuzzSteps::PushSlot(L, slot, kSlots); }

// Pushes one argument of the hostile list.
void PushWorldFuzzValue(lua_State* L, CFuzzSteps& steps) {
  const double huge = std::numeric_limits<double>::max();
  switch (steps.Byte() % 28) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, 1); break;
    case 2: lua_pushnumber(L, 0); break;
    case 3: lua_pushnumber(L, -1); break;
    case 4: lua_pushnumber(L, 1); break;
    case 5: lua_pushnumber(L, 2.5); break;
    case 6: lua_pushnumber(L, 1e9); break;
    case 7: lua_pushnumber(L, -1e9); break;
    case 8: lua_pushnumber(L, std::nan("")); break;
    case 9: lua_pushnumber(L, HUGE_VAL); break;
    case 10: lua_pushnumber(L, -HUGE_VAL); break;
    case 11: lua_pushnumber(L, 2147483648.0); break;
    case 12: lua_pushnumber(L, -2147483649.0); break;
    case 13: lua_pushnumber(L, huge); break;
    case 14: lua_pushnumber(L, -0.0); break;
    case 15: lua_pushstring(L, ""); break;
    case 16: lua_pushstring(L, "MoveWorld"); break;
    case 17: lua_pushstring(L, "Stop"); break;
    case 18: lua_newtable(L); break;
    case 19: lua_getglobal(L, "print"); break;
    case 20: lua_pushnumber(L, steps.Float()); break;
    case 21: lua_pushnumber(L, static_cast<std::int8_t>(steps.Byte())); break;
    case 22: {
      const std::string text = steps.Text();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case 23:
    case 24: PushWorldFuzzSlot(L, steps.Byte()); break;
    case 25: {  // a table that copies an object's handle or holds a number there
      lua_newtable(L);
      PushWorldFuzzSlot(L, steps.Byte());
      if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 0);
        lua_remove(L, -2);
      }
      lua_rawseti(L, -2, 0);
      break;
    }
    case 26: {  // a list of numbers, as points come
      lua_newtable(L);
      for (int i = 1, n = steps.Byte() % 5; i <= n; ++i) {
        lua_pushnumber(L, static_cast<std::int8_t>(steps.Byte()));
        lua_rawseti(L, -2, i);
      }
      break;
    }
    default: lua_pushlightuserdata(L, &steps); break;
  }
}

// Calls the function below its `arguments` arguments on top of the stack through the
// script's pcall, as a script would: a bad call must end in a Lua error carrying a message.
// A program exception that passed the script's pcall, or an error without a message, is a
// finding.
void WorldFuzzCall(lua_State* L, int arguments) {
  lua_getglobal(L, "pcall");
  lua_insert(L, -2 - arguments);
  if (lua_pcall(L, 1 + arguments, 2, 0) != 0) {
    std::fprintf(stderr, "an error passed pcall: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  if (!lua_toboolean(L, -2) && !lua_isstring(L, -1)) {
    std::fprintf(stderr, "an error without a message: %s\n", luaL_typename(L, -1));
    std::abort();
  }
  lua_pop(L, 2);
}

// Stores the value on top of the stack (popped) in the slot.
void SetWorldFuzzSlot(lua_State* L, int slot) {
  lua_getglobal(L, "O");
  lua_insert(L, -2);
  lua_rawseti(L, -2, slot);
  lua_pop(L, 1);
}

// Pushes the class's constructor with `arguments` hostile arguments and runs it into a slot.
void WorldFuzzMake(lua_State* L, CFuzzSteps& steps, const char* constructor, int arguments) {
  const int slot = 1 + steps.Byte() % kSlots;
  lua_getglobal(L, "O");
  lua_pushinteger(L, slot);
  luaL_loadstring(L, (std::string("local O, slot = ... O[slot] = ") + constructor).c_str());
  lua_insert(L, -3);
  for (int i = 0; i < arguments; ++i) PushWorldFuzzValue(L, steps);
  // The constructor reads its arguments from the chunk's varargs after O and slot.
  WorldFuzzCall(L, 2 + arguments);
}

// One method call: M[class][name](self, arguments...).
void WorldFuzzMethod(lua_State* L, CFuzzSteps& steps) {
  lua_getglobal(L, "Classes");
  lua_rawgeti(L, -1, 1 + steps.Byte() % 5);
  const std::string klass = lua_tostring(L, -1);
  lua_pop(L, 2);
  lua_getglobal(L, "N");
  lua_getfield(L, -1, klass.c_str());
  const int count = static_cast<int>(lua_objlen(L, -1));
  if (count == 0) {
    lua_pop(L, 2);
    return;
  }
  lua_rawgeti(L, -1, 1 + steps.Byte() % count);
  const std::string name = lua_tostring(L, -1);
  lua_pop(L, 3);
  lua_getglobal(L, "M");
  lua_getfield(L, -1, klass.c_str());
  lua_getfield(L, -1, name.c_str());
  lua_remove(L, -2);
  lua_remove(L, -2);
  // Self: mostly the object of a slot (live, deleted, of another class or empty), else any
  // value of the list.
  const std::uint8_t self = steps.Byte();
  if (self < 192) {
    PushWorldFuzzSlot(L, self);
  } else {
    PushWorldFuzzValue(L, steps);
  }
  const int arguments = steps.Byte() % 6;
  for (int i = 0; i < arguments; ++i) PushWorldFuzzValue(L, steps);
  WorldFuzzCall(L, 1 + arguments);
}

// A border's points and castle from the input, set from the program's side.
void WorldFuzzBorderPoints(lua_State* L, CFuzzSteps& steps) {
  lua_getglobal(L, "O");
  lua_rawgeti(L, -1, 1 + steps.Byte() % kSlots);
  CBorder* border = CBorder::FromTable(L, -1);
  lua_pop(L, 2);
  std::vector<D3DXVECTOR2> points(steps.Byte() % 7);
  for (D3DXVECTOR2& point : points) {
    point.x = static_cast<std::int8_t>(steps.Byte());
    point.y = static_cast<std::int8_t>(steps.Byte());
  }
  const D3DXVECTOR2 castle(static_cast<std::int8_t>(steps.Byte()), static_cast<std::int8_t>(steps.Byte()));
  if (border != nullptr) border->SetPoints(points, castle);
}

// What the steps of one input work on.
struct CWorldFuzzRun {
  lua_State* L;
  CFuzzSteps steps;
  UpdateRenderList* armies;
  UpdateRenderList* spheres;
};

void RunWorldFuzzSteps(CWorldFuzzRun& run) {
  lua_State* L = run.L;
  CFuzzSteps& steps = run.steps;
  for (int step = 0; step < 200 && steps.More(); ++step) {
    switch (steps.Byte() % 12) {
      case 0: WorldFuzzMake(L, steps, "WorldUnit:new(select(3, ...))", 1); break;
      case 1: WorldFuzzMake(L, steps, "EnemyArmy:new(select(3, ...))", 4); break;
      case 2: WorldFuzzMake(L, steps, "AttackSphere:new(select(3, ...))", 3); break;
      case 3: WorldFuzzMake(L, steps, "CWorldHero()", 0); break;
      case 4: WorldFuzzMake(L, steps, "CBorder()", 0); break;
      case 5: WorldFuzzBorderPoints(L, steps); break;
      case 6: {  // obj:delete() through the object's own method table
        PushWorldFuzzSlot(L, steps.Byte());
        luaL_loadstring(L, "local o = ... if type(o) == 'userdata' then o:delete() end");
        lua_insert(L, -2);
        WorldFuzzCall(L, 1);
        break;
      }
      case 7:  // the program deletes the hero under the scripts
        if (CHero::Exists()) delete CHero::Instance();
        break;
      case 8: {  // frames of the armies and the rings (the game runs them only with a hero)
        if (!CHero::Exists()) break;
        const float elapsed = static_cast<float>(steps.Byte() % 100);
        run.armies->Update(elapsed);
        run.spheres->Update(elapsed);
        break;
      }
      case 9: {  // a slot emptied and everything unreachable collected
        lua_pushnil(L);
        SetWorldFuzzSlot(L, 1 + steps.Byte() % kSlots);
        lua_gc(L, LUA_GCCOLLECT, 0);
        break;
      }
      default: WorldFuzzMethod(L, steps); break;
    }
    lua_settop(L, 0);
  }
}

// The process-wide set-up: the game folder with the ring definition, a camera that sees the
// whole map, flat ground.
void WorldFuzzOnce() {
  static const CFuzzEnv env("world_methods");
  CArchiveFixture archive;
  archive.Add("particles/attacksphere.psp", PspText({{"OriginType", "1"}, {"OriginSize", "100"}}));
  CArchiveFixture::Write(std::filesystem::path(env.Dir()) / "Resource0.pak", archive.Build());
  CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");
  static CFlatGround ground;
  iHeightMap::SetInstance(&ground);
  CCamera* camera = CSingleton<CCamera>::Instance();
  // A view box 20000 units wide looking down the y axis: everything on the map is seen, and
  // every army within reach updates its figures.
  D3DXMATRIX view, look;
  D3DXMatrixOrthoLH(&view, 20000.0f, 20000.0f, -10000.0f, 10000.0f);
  D3DXMatrixRotationX(&look, 1.5707964f);
  D3DXMatrixMultiply(&view, &look, &view);
  camera->m_pFrustum = CSingleton<CFrustum>::Instance();
  camera->m_pFrustum->Build(view);
  CRenderObject::s_pCamera = camera;
  CRenderObject::s_pFrustum = camera->m_pFrustum;
  EnemyArmy::SetVisibilityDistanceSq(1e12f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = (WorldFuzzOnce(), true);
  (void)once;
  if (size > 4096) return 0;
  // Units aligned to the ground find no terrain there: they stand flat at height 0.
  const CFakeCoreHost ground;
  auto armies = std::make_unique<UpdateRenderList>();
  auto spheres = std::make_unique<UpdateRenderList>();
  CUsualCollector objects;
  EnemyArmy::s_pFallbackCollector = armies.get();
  iTrigger::SetCurrentList(spheres.get());
  auto* vm = new nScript::VM;
  lua_State* L = vm->m_pState;
  RegisterWorldUnitClass();
  RegisterEnemyArmyClass();
  RegisterAttackSphereClass();
  CLuaTableObject<CHero>::Register("CWorldHero", &objects);
  CBorder::Register(&objects);
  // Scripts get no class's metatable; the set-up reads the method tables past the guard.
  lua_register(L, "RawMetatable", [](lua_State* state) { return lua_getmetatable(state, 1); });
  const int loaded = luaL_loadstring(L, kWorldFuzzScript);
  if (loaded != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    std::fprintf(stderr, "the set-up script failed (%d): %s %s\n", loaded, luaL_typename(L, -1), lua_tostring(L, -1));
    std::abort();
  }

  CWorldFuzzRun run{L, CFuzzSteps(data, size), armies.get(), spheres.get()};
  // As the game's own filter does, a missing file (a model a script names) is let go and
  // the game goes on; any other structured exception ends the run as a finding.
  RunGuarded([](void* context) { RunWorldFuzzSteps(*static_cast<CWorldFuzzRun*>(context)); }, &run,
             [](EXCEPTION_POINTERS* pointers) -> LONG {
               EXCEPTION_RECORD* record = pointers->ExceptionRecord;
               if (record->ExceptionCode != EXCEPTION_GAME_FILE_NOT_FOUND) return EXCEPTION_CONTINUE_SEARCH;
               if (record->NumberParameters >= 1) delete[] reinterpret_cast<char*>(record->ExceptionInformation[0]);
               record->ExceptionInformation[0] = 0;
               return EXCEPTION_CONTINUE_EXECUTION;
             });

  // Everything a script made goes: figures first (they leave their armies), then the
  // armies, the rings, the borders and the hero.
  luaL_dostring(L,
                "for _, o in pairs(O) do if type(o) == 'userdata' then pcall(o.delete, o) end end "
                "for _, o in pairs(M) do if type(o) == 'userdata' then pcall(o.delete, o) end end");
  lua_settop(L, 0);
  armies->DeleteOwnedObjects();
  spheres->DeleteOwnedObjects();
  if (CHero::Exists()) delete CHero::Instance();
  objects.DeleteOwnedObjects();
  delete vm;
  iTrigger::SetCurrentList(nullptr);
  EnemyArmy::s_pFallbackCollector = nullptr;
  return 0;
}
