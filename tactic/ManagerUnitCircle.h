#pragma once
// A pool of ground-plane sets that other objects borrow for a while: ten slots of up to 16
// planes each (effect "grpl", 4 x 4 points, on the ground). A slot is taken with a texture,
// a number of planes and a lifetime in fixed steps; it frees itself when the lifetime runs
// out, or when its borrower releases it. A full pool answers NO_SLOT, which callers treat
// as "nothing borrowed".
#include <array>
#include <memory>

#include "core/SimpleStack.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"

class CGroundPlane;
class CTexture;

class CManagerUnitCircle : public CRenderObject, public CSingleton<CManagerUnitCircle> {
 public:
  static constexpr int SLOTS = 10;
  static constexpr int PLANES = 16;
  static constexpr int NO_SLOT = -1;
  static constexpr unsigned DEFAULT_LIFETIME = 100000;

  // Makes the planes of every slot (needs the effect "grpl" and a device).
  CManagerUnitCircle();
  ~CManagerUnitCircle() noexcept(false) override;
  CManagerUnitCircle(const CManagerUnitCircle&) = delete;
  CManagerUnitCircle& operator=(const CManagerUnitCircle&) = delete;

  // The first free slot becomes in use with `planes` planes (clamped to 0..16) showing the
  // texture; its number, or NO_SLOT when every slot is in use.
  int TakeSlot(CTexture* texture, int planes, unsigned lifetime = DEFAULT_LIFETIME);
  // The slot is free again (no planes in use); NO_SLOT and other numbers out of range do nothing.
  void ReleaseSlot(int slot);

  bool IsSlotInUse(int slot) const;
  int GetPlanesInUse(int slot) const;
  unsigned GetLifetime(int slot) const;
  // Plane i of the slot (to place it), or null out of range.
  CGroundPlane* GetPlane(int slot, int i) const;

  // The planes in use of the slots in use.
  void Update(float elapsedMs) override;
  void Render() override;
  // Each slot in use counts its lifetime down; at 0 it frees itself.
  void FixedUpdate() override;

 private:
  struct ST_SLOT {
    CSimpleStack<CGroundPlane> m_Planes{PLANES};
    int m_nInUse = 0;
    bool m_bInUse = false;
    unsigned m_nLifetime = DEFAULT_LIFETIME;
  };
  static bool ValidSlot(int slot) { return slot >= 0 && slot < SLOTS; }

  std::array<std::unique_ptr<ST_SLOT>, SLOTS> m_Slots;
};
