// Serializator: writing a save and reading it back.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/Config.h"
#include "core/CutQuotedValues.h"
#include "core/ErrorLog.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/SafeFile.h"
#include "platform/CRuntime.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaStackGuard.h"
#include "script/LuacMain.h"
#include "script/SaveChunk.h"
#include "script/SaveChunkCode.h"
#include "script/SaveChunkHashes.h"
#include "script/SaveFile.h"
#include "script/SaveName.h"
#include "script/ScriptHost.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

namespace {

[[noreturn]] void SaveFailed(const std::string& name, const std::string& reason) {
  THROW_GAME_EXCEPTION("Не удалось сохранить игру '" + name + "': " + reason);
}

// A refused save. Whoever asked may keep only that the load failed (the Load screen says the
// save is damaged), so the reason, naming the file and the field, also goes to standard
// error and the error log, where a modder looks.
[[noreturn]] void LoadRefused(const std::string& path, const std::string& reason) {
  const std::string message = "Не удалось загрузить сохранение '" + path + "': " + reason;
  const std::string line = CutQuotedValues(message) + "\n";
  std::fputs(line.c_str(), stderr);
  WriteErrorLog(line);
  THROW_GAME_EXCEPTION(message);
}

// The temporary file of the save being written: the one file Serializator:WriteText may
// write while utils.SaveToFileTable runs. It is removed when the save ends, however it
// ends; after a successful save it has already been renamed away.
class CTemporaryFile {
 public:
  CTemporaryFile(std::string path, std::string& writable) : m_sPath(std::move(path)), m_sWritable(writable) {}
  ~CTemporaryFile() {
    m_sWritable.clear();
    ::unlink(m_sPath.c_str());
  }
  CTemporaryFile(const CTemporaryFile&) = delete;
  CTemporaryFile& operator=(const CTemporaryFile&) = delete;
  const std::string& Path() const { return m_sPath; }
  // Lets the scripts' writer create the file until Close.
  void Open() { m_sWritable = m_sPath; }
  void Close() { m_sWritable.clear(); }

 private:
  std::string m_sPath;
  std::string& m_sWritable;
};

// The value of a global taken aside: it is put back when the keeper goes, unless the keeper
// was told to forget it. A load that is refused gives the running game its table back so.
class CKeptGlobal {
 public:
  CKeptGlobal(lua_State* L, const char* name) : m_pState(L), m_szName(name) {
    nScript::CLuaGate::GetGlobal(L, name);
    m_nRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~CKeptGlobal() {
    if (m_bKept) {
      lua_rawgeti(m_pState, LUA_REGISTRYINDEX, m_nRef);
      nScript::CLuaGate::SetGlobal(m_pState, m_szName);
    }
    luaL_unref(m_pState, LUA_REGISTRYINDEX, m_nRef);
  }
  CKeptGlobal(const CKeptGlobal&) = delete;
  CKeptGlobal& operator=(const CKeptGlobal&) = delete;
  void Forget() { m_bKept = false; }

 private:
  lua_State* m_pState;
  const char* m_szName;
  int m_nRef = LUA_NOREF;
  bool m_bKept = true;
};

// What the global NeedChangeContinent answers.
bool NeedsAnotherContinent() {
  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  nScript::CLuaGate::GetGlobal(L, "NeedChangeContinent");
  if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION(".NeedChangeContinent - не Lua-функция.");
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(L, 0, 1);
  return lua_toboolean(L, -1) != 0;
}

// The continent the save names (Serialize.curContinent), which the content must hold: the
// game goes on in that continent's world, whether the load changes to it or takes the save
// where it is. Anything else (no number, text such as "1", a fraction, NaN, a continent
// without its files) refuses the save naming the field, before any of it is applied; a save
// taken with it would pass it on to every later save, and the continent's number is what
// names its files and scripts.
int SavedContinent(const std::string& path, const nScript::Table& serialize) {
  lua_State* L = nScript::g_pLuaState;
  double continent = NAN;
  {
    lua::CLuaStackGuard guard(L);
    serialize.PushValue();
    nScript::CLuaGate::GetField(L, -1, "curContinent");
    if (lua_type(L, -1) == LUA_TNUMBER) continent = lua_tonumber(L, -1);
  }
  if (!(continent > INT_MIN - 1.0 && continent < INT_MAX + 1.0) || continent != std::floor(continent))
    LoadRefused(path, "Serialize.curContinent не является номером континента");
  // A change rebuilds the world from the continent's files: a continent the content does not
  // hold would end the game half-way through it.
  if (!CHostSlot<IScriptHost>::Get().ContinentExists(static_cast<int>(continent)))
    LoadRefused(path, "Serialize.curContinent names continent " + std::to_string(static_cast<int>(continent)) +
                          ", which the content does not hold");
  return static_cast<int>(continent);
}

// The message on top of the stack, or a stand-in when it is not text.
std::string ErrorText(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  return text != nullptr ? text : "(error object is not a string)";
}

}  // namespace

void Serializator::Save(const std::string& name) {
  nScript::CheckSaveName(name);
  Serialize();
  WriteSave(name);
}

void Serializator::WriteSave(const std::string& name) {
  std::string error;
  if (!nScript::MakeFolder(SaveFolder(), &error)) SaveFailed(name, error);
  // What saves killed half-way left behind goes first, whatever its name.
  nScript::RemoveSaveTemporaries(SaveFolder());
  const std::string path = SavePath(name);
  // The text and the compiler's output go to the temporary file that ReplaceFile then
  // writes the finished chunk to; each of them creates it afresh.
  CTemporaryFile text(path + ".tmp", m_sTextPath);
  lua_State* L = nScript::g_pLuaState;
  nScript::Table serialize("Serialize");
  {
    // utils.SaveToFileTable(Serialize, path, "Serialize", true), protected: a script error
    // there (a cycle in the table, a value that has no text) fails this save only.
    lua::CLuaStackGuard guard(L);
    nScript::CLuaGate::GetGlobal(L, "utils");
    if (!lua_istable(L, -1)) THROW_GAME_EXCEPTION(".utils - не Lua-таблица.");
    nScript::CLuaGate::GetField(L, -1, "SaveToFileTable");
    if (!lua_isfunction(L, -1)) THROW_GAME_EXCEPTION(".SaveToFileTable - не Lua-функция.");
    serialize.PushValue();
    lua_pushstring(L, text.Path().c_str());
    lua_pushstring(L, "Serialize");
    lua_pushboolean(L, 1);
    text.Open();
    const int status = CLuaGuard::ProtectedCall(L, 4, 0, 0);
    text.Close();
    if (status != 0) SaveFailed(name, ErrorText(L));
  }
  serialize.SetNil("fightWithArmy");

  // luac -o <file> -s <file>: the text compiled and stripped.
  const std::string program = CSingleton<CConfig>::Instance()->m_sExeDir + "Corvanex";
  std::string arguments[] = {program, "-o", text.Path(), "-s", text.Path()};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                  arguments[4].data(), nullptr};
  if (nScript::LuacMain(5, argv, &error) != 0) SaveFailed(name, error);
  const std::string host = nScript::LuacCapturedBytes();
  nScript::LuacClearCapture();

  // The chunk in the saved-game layout, held to what loading accepts.
  nScript::ST_CHUNK_FUNCTION main;
  std::string chunk;
  if (!nScript::ReadChunk(host, nScript::HostChunkLayout(), &main, &error)) SaveFailed(name, error);
  nScript::StripChunk(main);
  if (!nScript::CheckSaveCode(main, &error)) SaveFailed(name, error);
  if (!nScript::WriteChunk(main, nScript::SAVE_CHUNK_LAYOUT, &chunk, &error)) SaveFailed(name, error);
  // A save that loading would refuse is not written: the previous one stays.
  if (chunk.size() > nScript::MAX_SAVE_FILE_SIZE)
    SaveFailed(name, "the save takes " + std::to_string(chunk.size()) + " bytes, more than the " +
                         std::to_string(nScript::MAX_SAVE_FILE_SIZE) + " a save may take");
  if (!ReplaceFile(path, chunk, &error)) SaveFailed(name, error);

  // The thumbnail goes beside the save once the save is in place; whether it could be
  // written is not examined (a save without its thumbnail is only left out of the lists).
  if (m_bThumbnailPending) {
    ReplaceFile(ThumbnailPath(name), m_Thumbnail, nullptr);
    m_Thumbnail.clear();
    m_bThumbnailPending = false;
  }
}

void Serializator::Load(const std::string& name) {
  nScript::CheckSaveName(name);
  const std::string path = SavePath(name);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    lua_State* L = nScript::g_pLuaState;
    // The running game's table comes back unless the save is taken.
    CKeptGlobal running(L, "Serialize");
    RunSaveFile(name, path);
    nScript::Table serialize("Serialize");
    const int continent = SavedContinent(path, serialize);
    if (NeedsAnotherContinent()) {
      // The world goes with the continent change: the save must be one the new world takes.
      CheckSave(path, serialize);
      running.Forget();
      CHostSlot<IScriptHost>::Get().ChangeContinent(continent, name);
    } else {
      CheckSave(path, serialize);
      running.Forget();
      Restore(serialize);
      // The world took the save in place: what its old state held goes back to the system.
      GiveFreedMemoryBack();
    }
  }
  CHostSlot<IScriptHost>::Get().ClearMessages();
}

void Serializator::CheckSave(const std::string& path, nScript::Table& serialize) {
  try {
    CheckTable(serialize);
  } catch (const std::exception& e) {
    LoadRefused(path, e.what());
  }
}

void Serializator::RunSaveFile(const std::string& name, const std::string& path) {
  std::string bytes;
  std::string error;
  if (!nScript::ReadWholeFile(path, nScript::MAX_SAVE_FILE_SIZE, &bytes, &error)) LoadRefused(path, error);
  nScript::ST_CHUNK_FUNCTION main;
  std::string host;
  if (!nScript::ReadChunk(bytes, nScript::SAVE_CHUNK_LAYOUT, &main, &error)) LoadRefused(path, error);
  if (!nScript::CheckSaveCode(main, &error)) LoadRefused(path, error);
  // Before Lua interns a string of it: strings made to share hash buckets would make the
  // load quadratic inside Lua's loader.
  if (!nScript::CheckSaveHashes(main, &error)) LoadRefused(path, error);
  if (!nScript::WriteChunk(main, nScript::HostChunkLayout(), &host, &error)) LoadRefused(path, error);

  lua_State* L = nScript::g_pLuaState;
  lua::CLuaStackGuard guard(L);
  const std::string chunkName = "=" + name;
  if (nScript::CLuaGate::LoadBuffer(L, host.data(), host.size(), chunkName.c_str()) != 0)
    LoadRefused(path, ErrorText(L));
  // An environment of its own holding nothing: the chunk's globals, Serialize among them,
  // land there and nowhere else.
  lua_newtable(L);
  const int env = lua_gettop(L);
  lua_pushvalue(L, env);
  lua_setfenv(L, env - 1);
  lua_pushvalue(L, env - 1);
  if (CLuaGuard::ProtectedCall(L, 0, 0, 0) != 0) LoadRefused(path, ErrorText(L));
  nScript::CLuaGate::GetField(L, env, "Serialize");
  if (!lua_istable(L, -1)) LoadRefused(path, "сохранение не создаёт таблицу Serialize");
  nScript::CLuaGate::SetGlobal(L, "Serialize");
}
