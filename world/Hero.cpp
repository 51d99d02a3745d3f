#include "world/Hero.h"

#include "core/GameException.h"

CHero* CHero::Instance() {
  if (s_pInstance == nullptr) THROW_GAME_EXCEPTION("CHero еще не создан");
  return s_pInstance;
}

CHero::CHero(const std::string& name, CCollector* collector) : CRenderObject3D(name, collector) {
  s_pInstance = this;
}

CHero::~CHero() noexcept(false) {
  if (s_pInstance == this) s_pInstance = nullptr;
}

// (Being built: the hero's set-up and clips.)
void CHero::Init(int /*level*/, E_HERO_TYPE type, bool /*loading*/, CContinent* /*continent*/) { m_eType = type; }
void CHero::PlayMove() { m_bWalking = true; }
void CHero::PlayWait() { m_bWalking = false; }
