#pragma once
// The list collector: update objects in insertion order, owned or borrowed. Objects may
// remove themselves, or be deleted, while UpdateAll or DeleteOwnedObjects walks the list:
// every running walk keeps a cursor on the object it visits next, and a removal of that
// object moves the cursor on to the following one.
//
// An object may sit in one collector and be lent to another: adding it to a second list
// does not take it out of the first. Its link (collector, list position, owned flag)
// describes one of the two; an object that Detach/Reattach saves and restores its link
// can go back to its first collector in the same place. A collector only unlinks, deletes
// and forgets objects whose link points at it.
#include <vector>

#include "core/Collector.h"
#include "core/UpdateObject.h"

class CUsualCollector : public CCollector {
 public:
  CUsualCollector() = default;
  // Deletes the owned objects; borrowed ones stay alive, and those linked to this list lose
  // their link.
  ~CUsualCollector() noexcept(false) override;

  void AddObject(CUpdateObject* object) override;
  void AttachObject(CUpdateObject* object) override;
  void AddObjectNotOwned(CUpdateObject* object) override;
  void RemoveObject(CUpdateObject* object) override;
  void DetachObject(CUpdateObject* object) override;
  void DeleteOwnedObjects() override;
  // Drops every node of the list without deleting anything; the objects linked to this list
  // lose their link. A scene that lent its list to borrowed objects empties it this way.
  void ForgetAll();

  // Moves the object to stand just before `before` in the list; both must be linked to this
  // list (otherwise nothing moves). A walk about to visit the object goes on past it.
  void MoveBefore(CUpdateObject* object, const CUpdateObject* before);

  // Update of every object with the elapsed time read through the pointer (it may change
  // during the walk). Safe against removal and deletion of any object during the walk.
  void UpdateAll(const float* elapsedMs);
  // These walks do not allow objects to leave the list while they run.
  void RenderAll();
  void LostDeviceAll();
  void ResetDeviceAll();

  // Orders the objects by the comparison of two objects (stable: equal objects keep their
  // order). The objects' list positions stay valid, so a sort may run between walks.
  template <class Less>
  void SortObjects(Less less) {
    m_List.sort(less);
  }

  const UpdateObjectList& GetObjects() const { return m_List; }
  std::size_t GetCount() const { return m_List.size(); }

 private:
  void Append(CUpdateObject* object);
  void Unlink(CUpdateObject* object);

  UpdateObjectList m_List;
  // The cursors of the walks in progress (nested walks each have their own).
  std::vector<UpdateObjectList::iterator*> m_Cursors;
};
