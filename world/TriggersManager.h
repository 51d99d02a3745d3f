#pragma once
// The triggers of a level in three lists, updated list 0 first. The level makes its manager
// current before it creates triggers; new triggers join the current manager, and the
// objects they show go into the current owner scene (the level).
#include <list>

#include "core/UpdateObject.h"

class CScene;
class CTrigger;

class CTriggersManager : public CUpdateObject {
 public:
  static constexpr int LIST_COUNT = 3;

  explicit CTriggersManager(CScene* ownerScene);
  // Deletes every trigger left. A manager that is current stops being current (the owner
  // scene with it), so that no trigger can join a deleted manager.
  ~CTriggersManager() noexcept(false) override;

  // Each list in turn, its triggers in order; a trigger that ends stops its list's walk for
  // this update.
  void Update(float elapsedMs) override;

  // This manager and its owner scene become current.
  void MakeCurrent();

  static CTriggersManager* GetCurrent() { return s_pCurrent; }
  static CScene* GetOwnerScene() { return s_pOwnerScene; }

  std::list<CTrigger*> m_Lists[LIST_COUNT];
  CScene* m_pOwnerScene;

 private:
  static inline CTriggersManager* s_pCurrent = nullptr;
  static inline CScene* s_pOwnerScene = nullptr;
};
