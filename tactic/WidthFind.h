#pragma once
// Breadth-first searches over the hex field's cells: reach waves that flag the hostile
// troops they touch, step counts between cells searched from both ends (through free cells
// only, or also through cells creatures stand on), and the gathering of free cells around
// a target. A finder is built for the field that exists at its construction; its marks and
// queues are allocated once, so searches allocate nothing.
//
// Search marks are 32-bit: levels grown from the start are below TARGET_SIDE, levels grown
// from the target from TARGET_SIDE on, so the two ends never collide on a big field.
#include <cstdint>
#include <vector>

#include "core/GameObject.h"
#include "core/SimpleStack.h"
#include "platform/D3DX9Math.h"
#include "tactic/AroundGex.h"
#include "tactic/GexCell.h"

class CGexField;
class CTacticCreature;

class CWidthFind : public CGameObject {
 public:
  static constexpr int NO_PATH = 100000;
  static constexpr std::uint32_t TARGET_SIDE = 0x40000000u;

  // The troop index (among its side's troops) of an occupant hostile to the side, or -1.
  using HostileTroopFn = int (*)(const CTacticCreature* occupant, int side);

  // For the field singleton.
  CWidthFind();
  explicit CWidthFind(CGexField* field);
  ~CWidthFind() noexcept(false) override;

  // Marks the cells reachable from start in up to steps steps through free or occupied
  // cells (reachable[cell] = true) and flags the troops of hostile occupants touched on the
  // way (targets[troop index] = true; targets holds troopCount entries). Returns start when
  // steps is 0, the queue length when a level adds nothing, else steps + 2.
  int Wave(int start, int steps, bool* reachable, bool* targets, int troopCount, int side);
  // As Wave, entering free cells only; the hostile troops beside any cell of the last level
  // are flagged as well.
  int WaveTargets(int start, int steps, bool* reachable, bool* targets, int troopCount, int side);
  // Steps through free cells; 0 when from = to, NO_PATH without a path.
  int DistanceFree(int from, int to);
  // As DistanceFree, or limit + 1 once the path is known to be longer than the limit.
  int Distance(int from, int to, int limit);
  // As Distance, passing through occupied cells as well.
  int DistanceNear(int from, int to, int limit);
  // Appends to list up to wanted cells in all (cells it held before count): start, then the
  // free cells around it within maximum free steps of anchor, then any free neighbours.
  void GatherCells(int start, int anchor, int maximum, int wanted, CSimpleStack<unsigned int>& list);
  // The centres (x, z) of the two cells.
  CSimpleStack<D3DXVECTOR2>& Segment(int from, int to);
  // Whether every sample point of the line, a step (the apothem) apart, lies on a free cell.
  bool IsLineFree(const D3DXVECTOR2& start, const D3DXVECTOR2& end);

  CAroundGex& GetDirection() { return m_Direction; }
  CGexField* GetField() const { return m_pField; }
  // Replaces the hostility test (tests use fake occupants).
  void SetHostileTroopFn(HostileTroopFn fn) { m_pfnHostileTroop = fn; }

 private:
  int Search(int from, int to, int limit, bool throughOccupied);
  int WaveImpl(int start, int steps, bool* reachable, bool* targets, int troopCount, int side, bool targetsOnly);
  void FlagHostile(int cell, bool* targets, int troopCount, int side);
  bool Enterable(int cell, bool throughOccupied) const;

  CSimpleStack<unsigned int> m_Front;
  CSimpleStack<unsigned int> m_Back;
  CSimpleStack<unsigned int> m_Gather;
  std::vector<std::uint32_t> m_GatherMarks;
  std::vector<std::uint32_t> m_SearchMarks;
  int m_nCount = 0;
  CSimpleStack<D3DXVECTOR2> m_Segment;
  CGexField* m_pField = nullptr;
  ST_GEX_CELL* m_pCells = nullptr;
  float m_fStep = 4.2f;
  CAroundGex m_Direction;
  HostileTroopFn m_pfnHostileTroop = nullptr;
};
