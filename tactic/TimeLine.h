#pragma once
// Keeps walkers that move together from standing in one cell at one step. Every cell of
// the field holds the slot numbers (steps from the start of the move) at which it is
// taken, in reservation order; a walker that would enter a taken cell starts later by as
// many slots as the stay there lasts. Each cell's list starts with room for SLOTS slots and
// grows beyond them.
#include <vector>

#include "core/Singleton.h"

class CGexField;
class CTrajectoryMove;

class CTimeLine : public CSingleton<CTimeLine> {
 public:
  static constexpr unsigned SLOTS = 300;

  // For the field singleton.
  CTimeLine();
  explicit CTimeLine(CGexField* field);
  ~CTimeLine() noexcept(false) override;

  // Empties every cell's list.
  void Clear();
  // From the first entry equal to start on, the number of entries continuing start,
  // start + 1, ... without a gap; 0 when start is not in the cell's list.
  unsigned CountBusy(int cell, unsigned start) const;
  // Appends the slot to the cell's list (cells outside the field are ignored).
  void Reserve(int cell, unsigned slot);
  // The walker's reservation over the cells of its frames (cells[i] holds frame i; -1 for
  // none) with an initial delay: delays until no frame meets a taken slot, reserves the
  // wait on the first cell and every frame's slot; returns the final delay.
  unsigned ReserveWalk(const int* cells, unsigned count, unsigned delay);
  // As ReserveWalk over the cells under the trajectory's frames.
  unsigned ReserveTrajectory(const CTrajectoryMove& trajectory, unsigned delay);

  int GetCellCount() const { return static_cast<int>(m_Cells.size()); }

 private:
  CGexField* m_pField = nullptr;
  std::vector<std::vector<unsigned>> m_Cells;
  std::vector<int> m_FrameCells;
};
