#include "tactic/TimeLine.h"

#include "tactic/GexField.h"
#include "tactic/TrajectoryMove.h"

// Out of line: clang cannot take a defaulted destructor's noexcept(false) inside the class.
CTimeLine::~CTimeLine() noexcept(false) = default;

CTimeLine::CTimeLine() : CTimeLine(CSingleton<CGexField>::Instance()) {}

CTimeLine::CTimeLine(CGexField* field)
    : m_pField(field), m_Cells(static_cast<std::size_t>(field != nullptr ? field->GetCellCount() : 0)) {
  for (std::vector<unsigned>& slots : m_Cells) slots.reserve(SLOTS);
  m_FrameCells.reserve(CTrajectoryMove::FRAMES);
}

void CTimeLine::Clear() {
  for (std::vector<unsigned>& slots : m_Cells) slots.clear();
}

unsigned CTimeLine::CountBusy(int cell, unsigned start) const {
  if (cell < 0 || cell >= GetCellCount()) return 0;
  const std::vector<unsigned>& slots = m_Cells[static_cast<std::size_t>(cell)];
  for (std::size_t j = 0; j < slots.size(); ++j) {
    if (slots[j] != start) continue;
    unsigned run = 0;
    while (j + run < slots.size() && slots[j + run] == start + run) ++run;
    return run;
  }
  return 0;
}

void CTimeLine::Reserve(int cell, unsigned slot) {
  if (cell < 0 || cell >= GetCellCount()) return;
  m_Cells[static_cast<std::size_t>(cell)].push_back(slot);
}

unsigned CTimeLine::ReserveWalk(const int* cells, unsigned count, unsigned delay) {
  if (cells == nullptr || count == 0) return delay;
  // Delay until a whole scan meets no taken slot; every collision restarts the scan.
  for (unsigned i = 0; i < count;) {
    const unsigned busy = CountBusy(cells[i], i + delay);
    if (busy != 0) {
      delay += busy;
      i = 0;
    } else {
      ++i;
    }
  }
  for (unsigned slot = 0; slot < delay; ++slot) Reserve(cells[0], slot);
  for (unsigned i = 0; i < count; ++i) Reserve(cells[i], i + delay);
  return delay;
}

unsigned CTimeLine::ReserveTrajectory(const CTrajectoryMove& trajectory, unsigned delay) {
  m_FrameCells.clear();
  for (unsigned i = 0; i < trajectory.GetFrameCount(); ++i) {
    const NTrajectoryMove::ST_FRAME_POS_ANGLE& frame = trajectory.GetFrame(i);
    m_FrameCells.push_back(m_pField != nullptr ? m_pField->GetCellIndex(frame.x, frame.z) : -1);
  }
  return ReserveWalk(m_FrameCells.data(), static_cast<unsigned>(m_FrameCells.size()), delay);
}
