/*
 * Resolves an animation name into level meshes, texture/effect pairs and a track, and keeps what
 * it loads. Load splits the name, finds or reads the mesh set, then finds or makes the track.
 * LoadMeshes reads one file per level and, for a script mesh, takes the base name and the pairs
 * from a Lua table the script leaves behind. Callers get plain mesh and track pointers that stay
 * valid as long as the manager does, but their own copy of the pairs.
 */
#include "mesh/SkinAnimationManager.h"

#include <cstdlib>

#include "core/AnsiLower.h"
#include "core/GameException.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinTrack.h"
#include "script/Table.h"
#include "script/VM.h"

namespace NSkinAnimation {
namespace {

constexpr const char* UNSHARED_MESH = "castle01gatebar.skm";

// Empty parts are kept, so "a;;b" gives three parts, the middle one empty, and a name without a
// semicolon gives one. At the last part, the oversized length passed to substr is cut to the end
// of the text.
std::vector<std::string> SplitAnimationName(const std::string& animationName) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = animationName.find(';', start);
    parts.push_back(animationName.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::vector<CSkinMesh*> Pointers(const std::vector<std::unique_ptr<CSkinMesh>>& meshes) {
  std::vector<CSkinMesh*> pointers;
  pointers.reserve(meshes.size());
  for (const auto& mesh : meshes) pointers.push_back(mesh.get());
  return pointers;
}

}  // namespace

CSkinAnimationManager::CSkinAnimationManager() = default;

CSkinAnimationManager::~CSkinAnimationManager() noexcept(false) {
  // Clears the instance pointer only if it refers to this object, so destroying another instance
  // leaves it alone.
  if (m_instance == this) m_instance = nullptr;
}

void CSkinAnimationManager::Load(const std::string& animationName, std::vector<CSkinMesh*>& meshes, CSkinTrack*& track,
                                 std::vector<ST_TEXTURE_EFFECT>& pairs) {
  const std::vector<std::string> parts = SplitAnimationName(animationName);
  // Parts after the third are ignored.
  if (parts.size() < 3) THROW_GAME_EXCEPTION("Неправильное имя анимации!!!");
  // Text that does not start with a number converts to 0 and is refused by the next test.
  const int levels = std::atoi(parts[1].c_str());
  if (levels < 1) THROW_GAME_EXCEPTION("Неправильное число уровней детализации в анимации " + animationName);
  // The cache key is lower-cased as text of the game's code page; the file is opened by the
  // name as given, since the file layer folds A-Z itself and names on disk are UTF-8.
  std::string key = parts[0];
  AnsiLowerInPlace(key);

  if (key == UNSHARED_MESH) {
    ST_MESH_SET fresh;
    fresh.m_Meshes = LoadMeshes(parts[0], levels, fresh.m_Pairs);
    // The pointers stay right after the set is moved into the map, since moving the vector does
    // not move the meshes it owns.
    meshes = Pointers(fresh.m_Meshes);
    pairs = fresh.m_Pairs;
    auto found = m_MeshSets.find(key);
    if (found != m_MeshSets.end()) {
      // Objects may still hold pointers into the old set, so it is moved aside before its place is
      // taken. Overwriting it directly would delete meshes in use.
      m_RetiredSets.push_back(std::move(found->second));
      found->second = std::move(fresh);
    } else {
      m_MeshSets.emplace(key, std::move(fresh));
    }
  } else {
    auto found = m_MeshSets.find(key);
    if (found == m_MeshSets.end()) {
      ST_MESH_SET loaded;
      // The set enters the map only after loading succeeds, so an exception leaves no half-filled
      // entry behind.
      loaded.m_Meshes = LoadMeshes(parts[0], levels, loaded.m_Pairs);
      found = m_MeshSets.emplace(key, std::move(loaded)).first;
    }
    meshes = Pointers(found->second.m_Meshes);
    pairs = found->second.m_Pairs;
  }

  // The track name is compared as given, so two spellings that differ in letter case load two
  // tracks.
  auto foundTrack = m_Tracks.find(parts[2]);
  if (foundTrack == m_Tracks.end()) {
    foundTrack = m_Tracks.emplace(parts[2], std::make_unique<CSkinTrack>(parts[2])).first;
  }
  track = foundTrack->second.get();
}

std::vector<std::unique_ptr<CSkinMesh>> CSkinAnimationManager::LoadMeshes(const std::string& name, int count,
                                                                          std::vector<ST_TEXTURE_EFFECT>& pairs) {
  if (count < 1) THROW_GAME_EXCEPTION("Неправильное число уровней детализации: " + name);
  const std::size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::string lowerExtension = extension;
  AnsiLowerInPlace(lowerExtension);
  const bool script = lowerExtension == "lskm";
  if (script) {
    extension = "skm";
    lua_State* L = nScript::VM::Instance()->GetState();
    const int top = lua_gettop(L);
    nScript::VM::Instance()->DoFileNoExtension(name.c_str());
    // Drops whatever the script left on the Lua stack; its result is read from the global table
    // LSKM instead.
    lua_settop(L, top);
    const std::string scriptBase = nScript::Table("LSKM").GetString(1);
    // An empty first entry keeps the script's own name, without its extension, as the base.
    if (!scriptBase.empty()) base = scriptBase;
  }

  std::vector<std::unique_ptr<CSkinMesh>> meshes;
  for (int i = 0; i < count; ++i) {
    // The level number goes between base and extension: "tree.skm" with three levels reads
    // tree0.skm, tree1.skm and tree2.skm.
    meshes.push_back(std::make_unique<CSkinMesh>(base + std::to_string(i) + "." + extension));
  }
  pairs.clear();
  // The last level decides the number of pairs, with one more because pair 0 is unused. Four
  // sub-objects give five pairs, of which 1 to 4 are drawn with.
  pairs.resize(meshes.back()->GetSubObjectCount() + 1);
  if (script) ApplyScriptPairs(pairs);
  return meshes;
}

// After the base name at entry 1, the table alternates a texture name with a table that itself
// alternates an effect name with a list of sub-object numbers. For example, {"tree", "bark",
// {"wind", {1, 3}}} sets "bark" and "wind" on pairs 1 and 3.
void CSkinAnimationManager::ApplyScriptPairs(std::vector<ST_TEXTURE_EFFECT>& pairs) {
  const nScript::Table lskm("LSKM");
  const int size = lskm.GetSize();
  // Entries are taken in twos, so a texture name at the end with no table after it is skipped. The
  // inner loop treats effect names the same way.
  for (int i = 2; i + 1 <= size; i += 2) {
    const std::string textureName = lskm.GetString(i);
    const nScript::Table assignments = lskm.GetTable(i + 1);
    const int assignmentCount = assignments.GetSize();
    for (int j = 1; j + 1 <= assignmentCount; j += 2) {
      const std::string effectName = assignments.GetString(j);
      const nScript::Table numbers = assignments.GetTable(j + 1);
      const int numberCount = numbers.GetSize();
      for (int k = 1; k <= numberCount; ++k) {
        const float number = numbers.GetNumber(k);
        // Zero stands for all sub-objects, which are pairs 1 and up.
        if (number == 0.0f) {
          for (std::size_t n = 1; n < pairs.size(); ++n) pairs[n].Set(textureName, effectName);
        } else if (number >= 1.0f && number < static_cast<float>(pairs.size())) {
          // Numbers beyond the sub-objects (or below 0) name no pair and are ignored.
          pairs[static_cast<std::size_t>(number)].Set(textureName, effectName);
        }
      }
    }
  }
}

}  // namespace NSkinAnimation
