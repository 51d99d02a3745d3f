#pragma once
// A house of a town: the unit of the world's content. Its Lua lists describe, relative to
// the house, its scenery objects (Objs), NPCs (Npcs), scripted animated objects (Saos),
// trees (Trees), animated decorations (Skms) and particle systems (Psps). In the game the
// house places every content in world space and hands it over: scenery to the static
// object manager, trees to the forest, particle systems to the shared unit list, figures to
// the world level's collector (magic barriers to its overlay list). In editor mode the
// contents stay its render children, bound to their entries.
#include <list>
#include <string>
#include <vector>

#include "world/TownObject.h"

class C3DControlsManager;
class CCollector;
class CReflRenderObject;
class CUpdateObject;
class StaticObjectManager;
class Town;
class UpdateRenderList;

namespace NForest {
class Forest;
}

class House : public TownObject {
 public:
  // The world services the houses hand their contents to. Any may be null: what would go
  // there is then left out (scenery without a manager is kept as a render child).
  struct ST_WORLD_CONTEXT {
    C3DControlsManager* m_pControls = nullptr;
    NForest::Forest* m_pForest = nullptr;
    UpdateRenderList* m_pUnitList = nullptr;
    std::list<CReflRenderObject*>* m_pReflection = nullptr;
    CCollector* m_pLevelCollector = nullptr;  // the world level: town animations, NPCs, scripted objects
    UpdateRenderList* m_pOverlay = nullptr;   // the world level's overlay list: magic barriers
    StaticObjectManager* m_pStaticObjects = nullptr;
  };

  // Must be set before the first town is made; it stays for every later house.
  static void SetWorldContext(const ST_WORLD_CONTEXT& context) { s_Context = context; }
  static const ST_WORLD_CONTEXT& GetWorldContext() { return s_Context; }

  // name: the key in the town's Houses; the lists are made in the order Objs, Npcs, Saos,
  // Trees, Skms, Psps, then the figures are handed over.
  House(const std::string& name, const nScript::Table& table, std::string townName, Town* town);
  // In game mode every render child's 3D control leaves the controls manager.
  ~House() noexcept(false) override;

  void Render() override {}
  // Editor mode: the marker line and the children in the house's transform, then its box.
  void RenderHierarchy(bool onGround, int pass) override;
  // With the editor window: the town's selection first, then the house's groups and name.
  void EditorSelect() override;
  // The composition; while selected, the house panel's placement edit boxes.
  void ComposeWorld() override;

  // One list entry each; also what the editor calls to place an object.
  void CreateObject(const nScript::Table& entry);
  void CreateNpc(const nScript::Table& entry);
  void CreateSao(const nScript::Table& entry);
  void CreateTownAnim(const nScript::Table& entry);
  void CreateTree(const nScript::Table& entry);
  void CreateParticles(const nScript::Table& entry);

  // Editor mode: the object becomes a render child of the house.
  void AddChild(ScriptableRenderObject3D* object);
  // Game mode: the object (still a child of the house) moves to its world position on the
  // ground, turns by the house's and the town's turn, and leaves the hierarchy.
  void PlaceInWorld(ScriptableRenderObject3D* object);
  // Detaches the object from the house without moving it.
  void Unparent(ScriptableRenderObject3D* object);

  const std::string& GetTownName() const { return m_sTownName; }
  // The yaw of the house plus its town's: what contents turn by.
  float GetTotalYaw() const;

  // Filled by the create operations in game mode and emptied when the house is made.
  std::vector<CUpdateObject*> m_TownAnims;
  std::vector<CUpdateObject*> m_Npcs;
  std::vector<CUpdateObject*> m_Saos;
  std::vector<CUpdateObject*> m_Barriers;

 private:
  void CreateList(const nScript::Table& table, const char* key, void (House::*create)(const nScript::Table&));
  void HandOver();

  std::string m_sTownName;
  static ST_WORLD_CONTEXT s_Context;
};
