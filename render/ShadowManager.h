#pragma once
// The shadow casters of one level. Casters without a box sit in a plain list and are
// updated and rendered every frame; casters with a large box (the world's scripted map
// objects) are sorted into cells over the height map so that only those the camera may see
// are updated; a static list in the cells takes the forests and the very large map objects.
// One manager is current at a time (g_pShadowManager); new casters register with it.
//
// The continent collects the casters under the light's view once per frame and, when their
// stamp or the view changed, has them draw into its shadow texture; the manager, as a render
// object of its level, renders the plain list's shadows.
#include <cstdint>
#include <list>
#include <vector>

#include "core/RefPtr.h"
#include "render/ObjectCells.h"
#include "render/RenderObject.h"

class CShadowObject;

class CShadowManager : public CRenderObject {
 public:
  using Cells = ObjectCells<CShadowObject>;

  CShadowManager();
  // No longer current; forgets its casters (which live on) and releases the cells.
  ~CShadowManager() noexcept(false) override;
  CShadowManager(const CShadowManager&) = delete;
  CShadowManager& operator=(const CShadowManager&) = delete;

  void SetCurrent();

  // A caster with a box whose bottom diagonal is longer than 20 units goes into the cells
  // (a smaller boxed caster is not taken); a caster without a box joins the plain list.
  void Register(CShadowObject* caster);
  // Removes the first plain-list entry of the caster; the cells are not touched.
  void Unregister(CShadowObject* caster);
  // Takes the caster out of the plain list and the cells (a dying caster calls it).
  void Forget(CShadowObject* caster);

  // RenderShadow of every plain-list caster (the units), in order, while unit shadows are on.
  void Render() override;
  // In a battle (the render host says whether): the static list and the visible large objects as
  // last found. Otherwise: the cells' visibility, then the casters of the visible entries and the
  // visible large objects that pass their own box test. Always: the plain list.
  void UpdateCasters();
  // The casters UpdateCasters would ask now, in its order (the cells' visibility brought up
  // to date first, with the camera as it stands), in place of what casters held; the
  // caller keeps the vector from frame to frame, so that a steady frame allocates nothing.
  void CollectCasters(std::vector<CShadowObject*>& casters);
  // A number that changes whenever what the given casters draw into the light's view may
  // change: who they are, their own shadow stamps and every registration since.
  std::uint64_t CastersStamp(const std::vector<CShadowObject*>& casters) const;

  void AddStaticCaster(CShadowObject* caster);
  // A 16 x 16 grid unless the script table ObjectCells.Shadows says otherwise.
  void InitCells();
  void FinishCells();

  // Two switches: the static shadows that the continent lays over the ground, and the
  // shadows under the units (every CUnitShadow asks the current manager before drawing).
  bool AreStaticShadowsOn() const { return m_bStaticShadows; }
  void SetStaticShadows(bool on) { m_bStaticShadows = on; }
  bool AreUnitShadowsOn() const { return m_bUnitShadows; }
  void SetUnitShadows(bool on) { m_bUnitShadows = on; }
  // Both switches at once.
  void SetEnabled(bool enabled) { m_bStaticShadows = m_bUnitShadows = enabled; }
  const std::list<CShadowObject*>& GetCasters() const { return m_Casters; }
  Cells* GetCells() const { return m_pCells.Get(); }

 private:
  // Counts the registrations and removals, so that a caster set that looks the same is not
  // taken for it.
  std::uint64_t m_nRegistrations = 0;
  bool m_bStaticShadows = true;
  bool m_bUnitShadows = true;
  std::list<CShadowObject*> m_Casters;
  // The copy a walk goes over (a caster may leave its list meanwhile); it keeps its room
  // from frame to frame, so that a steady frame allocates nothing.
  std::vector<CShadowObject*> m_Walk;

  // Calls fn on each caster of a copy of the range.
  template <typename Range, typename Fn>
  void ForEachOfCopy(const Range& casters, const Fn& fn) {
    // Taken out while in use: a walk started from inside another gets a copy of its own.
    std::vector<CShadowObject*> walk;
    walk.swap(m_Walk);
    walk.assign(casters.begin(), casters.end());
    for (CShadowObject* caster : walk) fn(caster);
    m_Walk.swap(walk);
  }
  CRefPtr<Cells> m_pCells;
};

// The current manager, or null.
inline CShadowManager* g_pShadowManager = nullptr;

// Whether unit shadows are drawn: the current manager's switch; on without a manager.
bool UnitShadowsOn();

// AddStaticCaster on the current manager (forests use it); nothing without one.
void AddStaticShadowCaster(CShadowObject* caster);
