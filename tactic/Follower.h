#pragma once
// Keeps one 3D render object (usually a particle mesh a spell's script made) at a fixed
// offset from another (a troop's standard or a creature), updated with its collector.
//
// Modes: 0 follows at once; 1 sinks the extra height at 0.004 units a millisecond down to 0
// (then back to mode 0) while following; 2 waits out the timer without moving the object,
// then sinks. StepDown turns 6 units of the offset's height into extra height and waits
// 800 ms, so the object stays put and then sinks 6 units: the effects stacked above a
// troop close the gap a removed spell leaves.
//
// Ownership: the follower is reference counted (CRefPtr<Follower>); its holders (the spells)
// release it and the last release deletes it. The collector only borrows it, so a scene that
// ends first leaves it alive and unlinked. Both objects are held weakly: an object that is a
// script object (a particle mesh the script deletes, a creature) is checked through its
// script slot before every move, and once either is gone the follower stays still.
#include <cstdint>
#include <string>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class CCollector;
class CRenderObject3D;

namespace nScript {
class iScriptable;
}

class Follower : public CUpdateObject {
 public:
  static constexpr int MODE_FOLLOW = 0;
  static constexpr int MODE_SINK = 1;
  static constexpr int MODE_WAIT = 2;
  // Units of height a sinking object loses per millisecond.
  static constexpr float SINK_PER_MS = 0.004f;
  // StepDown: the height a removed spell's effect took and the wait before sinking.
  static constexpr float STEP_HEIGHT = 6.0f;
  static constexpr float STEP_WAIT_MS = 800.0f;

  // Borrowed by the collector when one is given (the current scene's); mode 0.
  Follower(CRenderObject3D* object, CRenderObject3D* followed, const D3DXVECTOR3& offset, CCollector* collector);
  ~Follower() noexcept(false) override;

  // Moves the object by the mode (see above); nothing once either object is gone.
  void Update(float elapsedMs) override;
  virtual void StepDown();

  // The objects while they live, else null.
  CRenderObject3D* GetObject() const;
  CRenderObject3D* GetFollowed() const;

  const D3DXVECTOR3& GetOffset() const { return m_vOffset; }
  float GetExtraHeight() const { return m_fExtraHeight; }
  float GetTimer() const { return m_fTimer; }
  int GetMode() const { return m_nMode; }

 private:
  // A pointer to a render object that knows, for script objects, when it has been deleted.
  struct ST_WEAK_OBJECT {
    CRenderObject3D* pObject = nullptr;
    const nScript::iScriptable* pScriptable = nullptr;
    std::uint32_t nSlot = 0;
    std::uint32_t nGeneration = 0;

    void Set(CRenderObject3D* object);
    CRenderObject3D* Get() const;
  };

  void MoveObject(float extraHeight);

  ST_WEAK_OBJECT m_Object;
  ST_WEAK_OBJECT m_Followed;
  D3DXVECTOR3 m_vOffset{0, 0, 0};
  float m_fExtraHeight = 0.0f;
  float m_fTimer = 0.0f;
  int m_nMode = MODE_FOLLOW;
};
