#pragma once
// The base of the script triggers: an update object that joins, owned, the update-render
// list that is current when it is made (the world level makes its general list current) and
// runs there until it deletes itself or the list deletes its owned objects. Leaving the list
// is the update object's own business: its destructor takes it out of whichever list holds it,
// even after another list has become current.
#include "core/UpdateObject.h"

class UpdateRenderList;

class iTrigger : public CUpdateObject {
 public:
  // Throws CGameException when no update-render list is current: a trigger that no list
  // holds would never run and never be freed.
  iTrigger();
  ~iTrigger() noexcept(false) override = 0;

  // The list that new triggers join; null clears it. A level that makes its list current
  // clears it again before the list goes.
  static void SetCurrentList(UpdateRenderList* list) { s_pCurrentList = list; }
  static UpdateRenderList* GetCurrentList() { return s_pCurrentList; }

 private:
  static inline UpdateRenderList* s_pCurrentList = nullptr;
};
