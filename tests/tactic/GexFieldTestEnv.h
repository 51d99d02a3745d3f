#pragma once
// A hex field made without files or a device for the battle-ground tests, optionally with a
// seeded share of closed cells, and a plain one-ended breadth-first search to check the
// finder's answers against.
#include <memory>
#include <vector>

#include "platform/CRuntime.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"

struct GexFieldTestEnv {
  explicit GexFieldTestEnv(float radius, const std::vector<ST_BARRIER_PAIR>& barrier = {}) : field(new CGexField) {
    field->InitCells(0.0f, 0.0f, 0.0f, radius, barrier);
    CAroundGex::BuildTable();
  }
  ~GexFieldTestEnv() { CAroundGex::FreeTable(); }

  // Closes about percent % of the open cells (CrtRand after CrtSrand(seed)).
  void CloseRandom(unsigned seed, int percent) {
    CrtSrand(seed);
    for (int i = 0; i < field->GetCellCount(); ++i)
      if (CrtRand() % 100 < percent) field->GetCell(i).bFree = false;
  }

  // Steps from from to to through free cells (the ends need not be free); -1 without a
  // path. With throughOccupied, cells with an occupant are entered as well.
  std::vector<int> Levels(int from, bool throughOccupied = false) const {
    std::vector<int> level(static_cast<std::size_t>(field->GetCellCount()), -1);
    std::vector<int> queue{from};
    level[static_cast<std::size_t>(from)] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int cell = queue[head];
      for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) {
        const int n = CAroundGex::Neighbour(cell, d);
        if (!field->IsInside(n) || level[static_cast<std::size_t>(n)] >= 0) continue;
        const ST_GEX_CELL& c = field->GetCell(n);
        if (!c.bFree && !(throughOccupied && c.pOccupant != nullptr)) continue;
        level[static_cast<std::size_t>(n)] = level[static_cast<std::size_t>(cell)] + 1;
        queue.push_back(n);
      }
    }
    return level;
  }
  int ReferenceDistance(int from, int to, bool throughOccupied = false) const {
    if (from == to) return 0;
    // The target need not be free: search from it into its free neighbours' levels.
    const std::vector<int> level = Levels(from, throughOccupied);
    int best = -1;
    for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) {
      const int n = CAroundGex::Neighbour(to, d);
      if (n == from) return 1;
      if (!field->IsInside(n) || level[static_cast<std::size_t>(n)] < 0) continue;
      const ST_GEX_CELL& c = field->GetCell(n);
      if (!c.bFree && !(throughOccupied && c.pOccupant != nullptr)) continue;
      const int via = level[static_cast<std::size_t>(n)] + 1;
      if (best < 0 || via < best) best = via;
    }
    return best;
  }

  std::unique_ptr<CGexField> field;
};
