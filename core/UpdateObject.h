#pragma once
// A named object that advances in fixed steps of 1000/30 ms and belongs to a collector.
// Update accumulates the elapsed time and runs as many FixedUpdate steps as it holds.
#include <list>
#include <string>

#include "core/GameObject.h"

class CCollector;
class CUpdateObject;

// The fixed step of the game's logic: 1000/30 ms as a float (0x42055555).
constexpr float FIXED_STEP_MS = 33.333332f;

using UpdateObjectList = std::list<CUpdateObject*>;

class CUpdateObject : public CGameObject {
 public:
  // With a collector the object is appended to it and owned by it.
  explicit CUpdateObject(const std::string& name = std::string(), CCollector* collector = nullptr);
  // Leaves the collector that holds the object, whoever deletes it.
  ~CUpdateObject() noexcept(false) override;

  virtual void Update(float elapsedMs);
  virtual void Render() {}
  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
  virtual void FixedUpdate() {}
  virtual void UpdateNow() { Update(0.0f); }
  // An object that may be lent to another collector and come back later remembers its link
  // here and returns itself (Reattach restores it); the base cannot and returns null.
  virtual CUpdateObject* Detach() { return nullptr; }
  virtual void Reattach() {}
  // Called after a batch of fixed steps with their number.
  virtual void AfterFixedUpdates(int /*steps*/) {}

  // Step = 1000/30 ms divided by the factor.
  void SetSpeed(float factor) { m_fStep = FIXED_STEP_MS / factor; }

  const std::string& GetName() const { return m_sName; }

  std::string m_sName;
  float m_fStep = FIXED_STEP_MS;
  float m_fAccum = 0.0f;
  CCollector* m_pCollector = nullptr;
  UpdateObjectList::iterator m_itNode{};
  bool m_bOwned = false;
};
