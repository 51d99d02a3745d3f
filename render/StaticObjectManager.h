#pragma once
// The owner of the world level's fixed objects (houses, town contours and the like): they
// are sorted into the cells named "Houses" over the continent so that each frame only those
// the camera sees are updated and drawn. The manager owns every object it is given and
// deletes them with itself.
//
// When a battle starts, the battle asks the world's objects to detach: the manager answers
// with its tactic render list, refilled with the large objects (those seen from afar), so
// that the battle map shows them too.
#include "render/ObjectCells.h"
#include "render/RenderObject3D.h"
#include "render/UpdateTacticRenderList.h"

class ScriptableRenderObject3D;

class StaticObjectManager : public CUpdateObject {
 public:
  using Cells = ObjectCells<CRenderObject3D>;

  // The cells: 16 per side unless the script table ObjectCells.Houses says otherwise.
  StaticObjectManager();
  // Deletes every object it was given, then the cells.
  ~StaticObjectManager() noexcept(false) override;
  StaticObjectManager(const StaticObjectManager&) = delete;
  StaticObjectManager& operator=(const StaticObjectManager&) = delete;

  // Into the cells by the object's model box (a big box goes to the large objects).
  void Add(ScriptableRenderObject3D* object);
  // Straight to the large objects with its model box (objects whose texture moves).
  void AddMoving(ScriptableRenderObject3D* object);

  void Update(float elapsedMs) override;
  void Render() override;
  // The tactic render list: its owned objects deleted, the objects it borrowed before
  // dropped, then every large object lent to it.
  CUpdateObject* Detach() override;

  Cells& GetCells() { return m_Cells; }
  UpdateTacticRenderList& GetTacticList() { return m_TacticList; }

 private:
  Cells m_Cells;
  UpdateTacticRenderList m_TacticList;
};
