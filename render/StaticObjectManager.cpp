#include "render/StaticObjectManager.h"

#include <vector>

#include "render/ScriptableRenderObject3D.h"

StaticObjectManager::StaticObjectManager() : CUpdateObject(std::string(), nullptr) { m_Cells.Init(16, "Houses"); }

StaticObjectManager::~StaticObjectManager() noexcept(false) {
  // A copy: each deleted object could take itself out of the cells' lists.
  const std::vector<CRenderObject3D*> objects = m_Cells.GetAllObjects();
  m_Cells.Clear();
  for (CRenderObject3D* object : objects) delete object;
}

void StaticObjectManager::Add(ScriptableRenderObject3D* object) {
  D3DXVECTOR3 corners[8];
  object->GetModelBoxCorners(corners);
  m_Cells.Add(object, corners, true);
}

void StaticObjectManager::AddMoving(ScriptableRenderObject3D* object) {
  D3DXVECTOR3 corners[8];
  object->GetModelBoxCorners(corners);
  m_Cells.AddLarge(object, corners);
}

void StaticObjectManager::Update(float elapsedMs) { m_Cells.Update(elapsedMs); }

void StaticObjectManager::Render() { m_Cells.Render(); }

CUpdateObject* StaticObjectManager::Detach() {
  m_TacticList.DeleteOwnedObjects();
  // What the list borrowed for an earlier battle goes, so that no object is drawn twice.
  const UpdateObjectList borrowed = m_TacticList.GetObjects();
  for (CUpdateObject* object : borrowed) m_TacticList.DetachObject(object);
  for (const Cells::ST_LARGE_OBJECT& large : m_Cells.GetLargeObjects()) m_TacticList.AddObjectNotOwned(large.m_pObject);
  return m_TacticList.Detach();
}
