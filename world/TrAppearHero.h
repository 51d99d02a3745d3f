#pragma once
// The hero's appearance at the start of a new game: a body and a burst of light where the
// hero stands, then the appearance animation, then the hero himself (TrBeginHero follows).
// (Being built: comes with the hero.)
#include "world/Trigger.h"

class CRenderObject;

class TrAppearHero : public CTrigger {
 public:
  // Needs the hero (CHero::Instance) and a current triggers manager.
  TrAppearHero();
  ~TrAppearHero() noexcept(false) override;

  // The appearance in progress, published for the world level (null when none).
  static inline TrAppearHero* s_pCurrent = nullptr;
  // The figure the level's icons entry adds to the scene (the appearance animation).
  CRenderObject* GetFigure() const { return m_pFigure; }

 protected:
  CRenderObject* m_pFigure = nullptr;
};
