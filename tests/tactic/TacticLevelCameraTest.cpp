// The tactical level's frame hands its input and services to the camera control: the C key
// opens the spell book only for the hero's own troop and not during the opening flight.
#include <gtest/gtest.h>

#include "core/Input.h"
#include "render/Camera.h"
#include "tests/tactic/TacticLevelTestEnv.h"

namespace {

class TacticLevelCameraTest : public CTacticLevelFixture {
 protected:
  void PressAndFrame(std::uint8_t key) {
    CInput* input = CSingleton<CInput>::Instance();
    input->m_Keys.Clear();
    input->m_Keys.Push({key, 1});
    m_pLevel->OnFrame();
    input->m_Keys.Clear();
  }
};

}  // namespace

TEST_F(TacticLevelCameraTest, SpellBookKeyOpensTheBookForTheHerosTroopOnly) {
  const struct {
    const char* name;
    bool heroActs;
    bool opening;
    bool opens;
  } cases[] = {
      {"hero's troop acts", true, false, true},
      {"enemy acts", false, false, false},
      {"opening flight", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_Script.Run("calls = {}");
    CTacticAI* ai = StartBattle({"MakeTroop('Wolf', 1, nil)"}, {"MakeTroop('Wolf', 1, nil)"});
    ai->m_pHeroCreature = ai->HeroTroop(0).m_live[0];
    ai->m_pCurrentTroop = c.heroActs ? &ai->HeroTroop(0) : &ai->EnemyTroop(0);
    ai->m_fFlyTime = c.opening ? 100.0f : -1.0f;
    PressAndFrame(CBattleCameraMotion::KEY_SPELL_BOOK);
    EXPECT_EQ(Calls().find("open SpellBook") != std::string::npos, c.opens) << Calls();
    m_pLevel->ClearBattle();
  }
}
