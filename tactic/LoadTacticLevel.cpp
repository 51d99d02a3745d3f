#include "tactic/LoadTacticLevel.h"

CLoadTacticLevel::CLoadTacticLevel() = default;

CLoadTacticLevel::~CLoadTacticLevel() noexcept(false) = default;

void CLoadTacticLevel::AdvanceProgress(int n) {
  m_line.Advance(n);
  Render();
}

void CLoadTacticLevel::Render() {}

void CLoadTacticLevel::Draw() {}
