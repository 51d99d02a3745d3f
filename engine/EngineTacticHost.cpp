#include "engine/EngineTacticHost.h"

#include "core/Config.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"

bool CEngineTacticHost::IsPlayerHero(const CTacticCreature* creature) const {
  const CTacticLevel* level = CTacticLevel::Current();
  const CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  return ai != nullptr && creature != nullptr && ai->m_pHeroCreature == creature;
}

void CEngineTacticHost::Defeat(CTacticLevel* level, const std::string& picture) {
  if (level != nullptr) level->Defeat(picture);
}

void CEngineTacticHost::Victory(CTacticLevel* level) {
  if (level != nullptr) level->Victory();
}

void CEngineTacticHost::OpenGameMenu(CTacticLevel* level) {
  if (level != nullptr) level->OpenGameMenu();
}

bool CEngineTacticHost::IsAutoCamera() const {
  const CConfig* config = CSingleton<CConfig>::m_instance;
  return config != nullptr && config->m_bAutoCamera != 0;
}
