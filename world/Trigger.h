#pragma once
// A short self-deleting sequence of a level (the scene cross-fade, the hero's appearance),
// kept in one of the three lists of the level's triggers manager and stepped at the fixed
// rate of 1000/30 ms. A trigger joins the manager that is current when it is made and
// leaves that same manager when it is deleted.
#include <list>
#include <string>

#include "core/GameObject.h"
#include "core/UpdateObject.h"

class CTriggersManager;

class CTrigger : public CGameObject {
 public:
  // Appended to list `list` (0 .. 2) of the current manager. Throws CGameException when no
  // manager is current or the list index is out of range: such a trigger would never run
  // and nobody would free it.
  explicit CTrigger(int list);
  // Unlinks the trigger from its manager's list.
  ~CTrigger() noexcept(false) override;

  // Runs the fixed steps that the elapsed time holds. True: a step ended the trigger, which
  // no longer exists.
  virtual bool Update(float elapsedMs);
  // One fixed step; true when the trigger has deleted itself.
  virtual bool Step() { return false; }

  std::string m_sName;
  int m_nList;
  float m_fStep = FIXED_STEP_MS;
  float m_fAccum = 0.0f;
  CTriggersManager* m_pManager = nullptr;
  std::list<CTrigger*>::iterator m_itNode;
};
