#pragma once
// Turns a skinned animation name "mesh file;level count;track file" into the level
// meshes, the texture/effect pairs per sub-object and the animation track, loading each
// mesh set and each track once and sharing them between all skinned objects. Mesh sets are
// kept under the lower-cased mesh name, tracks under their name as given.
//
// "Castle01GateBar.skm" (in any letter case) is never shared: every request reads its
// levels afresh and the new set replaces the cached one; the replaced sets stay alive
// (objects still draw them) and are deleted with the manager.
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "mesh/TextureEffectPair.h"

namespace NSkinAnimation {

class CSkinMesh;
class CSkinTrack;

class CSkinAnimationManager : public CSingleton<CSkinAnimationManager> {
 public:
  CSkinAnimationManager();
  ~CSkinAnimationManager() noexcept(false) override;

  // Raises "Неправильное имя анимации!!!" for fewer than three parts, and refuses a level
  // count below 1 naming the animation.
  void Load(const std::string& animationName, std::vector<CSkinMesh*>& meshes, CSkinTrack*& track,
            std::vector<ST_TEXTURE_EFFECT>& pairs);

  // Reads the level files of the name (running it first when it is a script mesh file
  // ".lskm") and sizes and fills the pairs.
  std::vector<std::unique_ptr<CSkinMesh>> LoadMeshes(const std::string& name, int count,
                                                     std::vector<ST_TEXTURE_EFFECT>& pairs);

  std::size_t GetMeshSetCount() const { return m_MeshSets.size(); }
  std::size_t GetTrackCount() const { return m_Tracks.size(); }
  std::size_t GetRetiredSetCount() const { return m_RetiredSets.size(); }

 private:
  struct ST_MESH_SET {
    std::vector<std::unique_ptr<CSkinMesh>> m_Meshes;
    std::vector<ST_TEXTURE_EFFECT> m_Pairs;
  };

  // Applies the assignments of the script table LSKM to the pairs.
  static void ApplyScriptPairs(std::vector<ST_TEXTURE_EFFECT>& pairs);

  std::unordered_map<std::string, ST_MESH_SET> m_MeshSets;
  std::list<ST_MESH_SET> m_RetiredSets;
  std::unordered_map<std::string, std::unique_ptr<CSkinTrack>> m_Tracks;
};

}  // namespace NSkinAnimation
