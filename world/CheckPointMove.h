#pragma once
// A check point of a move: a bare game object holding one number, 0 when made.
#include "core/GameObject.h"

class CCheckPointMove : public CGameObject {
 public:
  CCheckPointMove();
  ~CCheckPointMove() noexcept(false) override;

  int m_nValue = 0;
};
