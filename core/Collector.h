#pragma once
// The interface of the lists through which scenes own, update and draw their objects.
// Adding an object never takes it out of another collector: an object may be lent to a
// second list while it keeps its place in the first.
#include "core/GameObject.h"

class CUpdateObject;

class CCollector : public CGameObject {
 public:
  // Appends the object owned and makes this its collector.
  virtual void AddObject(CUpdateObject* object) = 0;
  // Appends the object owned; its collector is already set (the CUpdateObject constructor).
  virtual void AttachObject(CUpdateObject* object) = 0;
  // Appends the object borrowed and makes this its collector.
  virtual void AddObjectNotOwned(CUpdateObject* object) = 0;
  // Takes out an object that this collector holds (checked); the object is not deleted.
  virtual void RemoveObject(CUpdateObject* object) = 0;
  // Takes out without the check (used by the CUpdateObject destructor).
  virtual void DetachObject(CUpdateObject* object) = 0;
  // Deletes every owned object; borrowed ones stay.
  virtual void DeleteOwnedObjects() = 0;
};
