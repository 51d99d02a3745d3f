#pragma once
// The driver of saved games. It keeps the list of the objects whose state a saved game
// holds: every Serializable joins the list of the instance when it is made and leaves it when
// it is destroyed, and saving and loading visit the objects in the order they joined.
//
// The whole game state passes through the global Lua table Serialize. Save fills it (the
// objects, then SerializeTables:Save), has utils.SaveToFileTable write it as Lua text,
// compiles the text with the built-in compiler and stores the chunk, in the saved-game
// layout, as "Saves/<name>.sav" beside the executable, with the pending thumbnail as
// "Saves/<name>.bmp" (a JPEG). Every file is written to a temporary file and renamed over
// the old one, so a failure or a kill half-way leaves the previous save whole; a failure
// throws CGameException naming the save.
//
// Load reads the chunk back. The file must be a chunk of the saved-game layout whose code
// only builds tables (SaveChunkCode.h); it runs protected, in an environment of its own that
// holds nothing, and the Serialize it builds there replaces the global one. A missing file
// does nothing; an empty, truncated or foreign file is refused with CGameException naming it,
// and the running game (its Serialize included) is left as it was. So is a save that names
// no continent the content holds (Serialize.curContinent), whether it would load where the
// game is or change continents, and a save whose table a part refuses: the table is checked
// whole (every object's Check, then the scripts' SerializeTables:Check when they have one)
// before any of it is applied or the engine is asked for another continent. Every refusal's
// reason also goes to standard error and the error log: the Load screen keeps only that the
// save is damaged.
//
// Lua sees the instance as the global object "Serializator" with the methods Save(name) and
// Load(name); RegisterLua makes it after every creation of the Lua state. A third method,
// WriteText(path, text), is how utils.SaveToFileTable writes the text: it writes only the
// file that the running save handed to SaveToFileTable, and creates it afresh, never
// through a link or into a pipe put under its name.
//
// The engine creates the instance before any Serializable and destroys it at shutdown; the
// constructor makes it the instance that Serializable objects register with. What saving
// and loading need from above the scripting layer (the thumbnail, the continent change, the
// attacking army's name, the messages) they ask the script host (script/ScriptHost.h).
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Singleton.h"
#include "script/LuaMethod.h"
#include "script/iScriptable.h"

class Serializable;
namespace nScript {
class Table;
class TableGet;
}  // namespace nScript

class Serializator : public Object, public Singleton<Serializator>, public nScript::iScriptable {
 public:
  using LuaBase = void;

  Serializator();
  // Objects still listed are forgotten, not destroyed; they no longer have a list to leave.
  ~Serializator() noexcept(false) override;

  // Appends the object (again, when it is already listed).
  void Register(Serializable* object);
  // Takes out every entry of the object.
  void Unregister(Serializable* object);

  const std::vector<Serializable*>& GetRegistered() const { return m_Objects; }

  // Fills Serialize: every object's Save in order, then SerializeTables:Save(Serialize).
  void Serialize();
  // Draws the thumbnail of Config.SaveWidth x Config.SaveHeight (at most 256 x 192, what the
  // save screens show) that the next save writes.
  void MakeThumbnail();
  bool HasPendingThumbnail() const { return m_bThumbnailPending; }
  // Writes the save of that name (letters, digits, '_' and '-').
  void Save(const std::string& name);
  // Loads the save of that name, or starts the continent change that loads it.
  void Load(const std::string& name);
  // Restores the objects from the Serialize table carried over a continent change.
  void LoadPending();
  // Creates the Lua global "Serializator".
  void RegisterLua();

  // "Saves/" in the executable's directory, and the file names of a save.
  static std::string SaveFolder();
  static std::string SavePath(const std::string& name) { return SaveFolder() + name + ".sav"; }
  static std::string ThumbnailPath(const std::string& name) { return SaveFolder() + name + ".bmp"; }

  static const ST_LUA_METHOD<Serializator>* LuaMethods();
  void Push() override;

  // The instance that Serializable objects register with; null while there is none.
  static inline Serializator* s_pInstance = nullptr;

 private:
  int LuaSave(nScript::TableGet& args);
  int LuaLoad(nScript::TableGet& args);
  int LuaWriteText(nScript::TableGet& args);
  // Writes Serialize as text, compiles it and stores the chunk; throws naming the save.
  void WriteSave(const std::string& name);
  // Reads, checks and runs the save file, which replaces the global Serialize.
  void RunSaveFile(const std::string& name, const std::string& path);
  // Throws when a part of the table would be refused; applies nothing.
  void CheckTable(nScript::Table& serialize);
  // CheckTable, naming the save file in the refusal.
  void CheckSave(const std::string& path, nScript::Table& serialize);
  // The restore steps on the table Serialize, once it has been checked.
  void Restore(nScript::Table& serialize);

  std::vector<Serializable*> m_Objects;
  std::string m_Thumbnail;  // the pending thumbnail as a JPEG file
  bool m_bThumbnailPending = false;
  std::string m_sTextPath;  // the file WriteText may write; empty outside SaveToFileTable
};
