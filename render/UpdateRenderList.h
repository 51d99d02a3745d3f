#pragma once
// A list of objects that is itself an object of a scene: its update, render and device
// calls go to the objects it holds, first added first. Every walk keeps its place on the
// object it visits next, so an object may take itself or any other object out of the list
// (or be deleted) while the list is walked; the walk goes on with the objects that remain.
#include <vector>

#include "core/UpdateObject.h"
#include "core/UsualCollector.h"

class UpdateRenderList : public CUsualCollector, public CUpdateObject {
 public:
  UpdateRenderList();
  ~UpdateRenderList() noexcept(false) override;

  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  // A removal moves the running walks past the object first.
  void RemoveObject(CUpdateObject* object) override;
  void DetachObject(CUpdateObject* object) override;

 private:
  template <class Call>
  void Walk(Call call);
  void StepPast(CUpdateObject* object);

  std::vector<UpdateObjectList::const_iterator*> m_Cursors;
};
