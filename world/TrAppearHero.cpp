#include "world/TrAppearHero.h"

// (Being built: comes with the hero.)
TrAppearHero::TrAppearHero() : CTrigger(2) { s_pCurrent = this; }

TrAppearHero::~TrAppearHero() noexcept(false) {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}
