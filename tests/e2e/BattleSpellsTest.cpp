// The battle's spells played through the running engine on the demo content: in the hero's
// turns C opens the spell book and a spell is chosen from it; Fire Strike aims at enemies
// only, and a click casts it: every caster pays its Intelligence, the struck troop loses
// health and the turn passes; Regeneration heals an own troop at its next turn and a recast
// leaves one copy; meanwhile the forest pack's shaman casts its Fire Strike. A spell chosen
// with the bar's Spells button while the camera still flies to the acting troop is aimed all
// the same: a free hex is no target for Fire Strike, so a click there leaves the turn as it
// is, and the spell stays aimed for an enemy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/CRuntime.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "tactic/GexCell.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/iSpell.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

float SpellsIntelligence(CTacticCreature* creature) {
  nScript::Table& params = creature->GetBattleParams();
  return params.GetType("Intelligence") == LUA_TNUMBER ? params.GetNumber("Intelligence") : -1000.0f;
}

int SpellsHealth(CTacticTroop& troop) {
  int sum = 0;
  for (CTacticCreature* creature : troop.m_live) sum += creature->GetHealth();
  return sum;
}

int SpellsCopies(const CTacticTroop& troop, const std::string& name) {
  int copies = 0;
  for (const nSpell::iSpell* spell : troop.m_spells) copies += spell->GetName() == name;
  return copies;
}

class BattleSpells : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 43));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
  }

  CEngineHarness& Game() { return *m_pGame; }
  CTacticLevel* Level() { return m_pBattle->Level(); }
  CTacticAI* AI() { return m_pBattle->AI(); }

  void Click(int x, int y) { ASSERT_TRUE(Game().ClickAt(x, y)) << "the cursor did not reach " << x << ", " << y; }

  // Into the battle with the forest pack, up to the first player's turn.
  void StartBattle() {
    // The hero's army holds out through the rounds of casting while the pack bites.
    Game().LuaRun("for _, u in ipairs({ 'Warrior', 'Mage', 'Valkyr', 'Archer', 'Swordsman' }) do "
                  "Unit[u].BattleParams.Health = 1000 end");
    m_pBattle->AcceptBattleOf("ForestWolves");
    ASSERT_FALSE(HasFatalFailure());
    m_pBattle->RunOpening();
    ASSERT_FALSE(HasFatalFailure());
    m_pAI = AI();
    ASSERT_NE(m_pAI->m_pHeroCreature, nullptr);
    m_pHero = m_pAI->m_pHeroCreature->GetTroop();
  }

  // Watches every frame for the shaman's cast; calls watch too when given. What it waits for
  // is read from the battle, not from the pictures, which are passed over.
  bool Run(const std::function<bool()>& done, int limit, const std::function<void()>& watch = {}) {
    return Game().RunUndrawnUntil(
        [&] {
          if (AI() == nullptr) return true;
          m_bEnemyCast |= m_pAI->GetPhase() == TP_ENEMY_SPELL;
          if (watch) watch();
          return done();
        },
        limit);
  }

  // Until the troop may act (in a later round than now when asked); the other troops of the
  // hero pass (Space).
  void UntilTurnOf(CTacticTroop* troop, bool laterRound, const std::function<void()>& watch = {}) {
    const int cycle = m_pAI->GetCycle();
    for (int step = 0; step < 40; ++step) {
      ASSERT_TRUE(Run([&] { return m_pAI->GetPhase() == TP_PLAYER_TURN && m_pAI->GetCurrentTroop()->GetSide() == 0; },
                      3000, watch))
          << "the player's turn did not come back: phase " << m_pAI->GetPhase() << " troop "
          << m_pAI->GetCurrentTroop()->m_strUnitName << " " << States();
      if (m_pAI->GetCurrentTroop() == troop && (!laterRound || m_pAI->GetCycle() > cycle)) return;
      CTacticTroop* acting = m_pAI->GetCurrentTroop();
      ASSERT_TRUE(Game().PressKey("Space"));
      ASSERT_TRUE(Run([&] { return m_pAI->GetCurrentTroop() != acting || m_pAI->GetPhase() != TP_PLAYER_TURN; }, 600,
                      watch));
    }
    FAIL() << "the troop " << troop->m_strUnitName << " did not act again";
  }
  void UntilHeroTurn() { UntilTurnOf(m_pHero, true); }

  // The states of the acting troop's and the spell's target troop's creatures.
  std::string States() {
    std::string text;
    for (CTacticTroop* troop : {m_pAI->GetCurrentTroop(), m_pAI->m_pSpellTargetCreature != nullptr
                                                              ? m_pAI->m_pSpellTargetCreature->GetTroop()
                                                              : nullptr}) {
      if (troop == nullptr) continue;
      text += troop->m_strUnitName + ":";
      for (CTacticCreature* creature : troop->m_live)
        text += std::to_string(creature->GetState()) + "/" + std::to_string(creature->GetHealth()) + " ";
    }
    return text;
  }

  // C opens the spell book; a click on the spell's line chooses it; the battle then aims the
  // spell.
  void Choose(const std::string& name) {
    ASSERT_TRUE(Game().PressKey("C"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("SpellBook"); }, 60)) << "C opened no spell book";
    const std::string link = "GUIScene.SpellBook.links." + name;
    ASSERT_EQ(Game().LuaString("type(" + link + ")"), "userdata") << name << " is not offered";
    ASSERT_TRUE(Game().RunFrames(2));
    // A click on the spell's caption (its place is the left end of the text's base line).
    const int x = static_cast<int>(Game().LuaNumber("(" + link + ":GetPos())"));
    const int y = static_cast<int>(Game().LuaNumber("select(2, " + link + ":GetPos())"));
    Click(x + 20, y - 6);
    ASSERT_TRUE(Game().RunUntil([&] { return Level() != nullptr && m_pAI->m_bSpellPending; }, 60))
        << "the battle does not aim " << name;
    // The camera settles (it flies to the acting troop when its turn begins) before aiming.
    ASSERT_TRUE(Game().RunUndrawnUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  }

  bool PixelOf(const D3DXVECTOR3& p, int& x, int& y) { return m_pBattle->PixelOf(p, x, y, true); }

  // The cursor on a creature: true when the pending spell takes it (the "CastSpell" picture
  // and the cast click), with the pixel where it was.
  // The body is tried at a few heights: another creature may stand in front of one. The
  // camera keys first bring the camera to the creature, as a player brings the view to what
  // he aims at.
  bool Aim(CTacticCreature* creature, int& x, int& y) {
    if (!m_pBattle->BringCameraTo(creature->m_vPosition)) m_sAims += "camera;";
    for (float height : {1.0f, 2.5f, 4.0f, 0.3f, 5.5f}) {
      if (!PixelOf(creature->m_vPosition + D3DXVECTOR3(0.0f, height, 0.0f), x, y)) {
        m_sAims += "off;";
        continue;
      }
      if (!Game().MoveCursorTo(x, y) || !Game().RunFrames(3)) return false;
      const bool castCursor = CursorIs(CTacticAI::CP_CAST_SPELL);
      m_sAims += std::to_string(castCursor) + std::to_string(m_pAI->m_nClickAction) +
                 (m_pAI->m_pHoveredCreature == nullptr ? "-" : m_pAI->m_pHoveredCreature == creature ? "=" : "x") + ";";
      if (m_pAI->m_pHoveredCreature == creature)
        return castCursor && m_pAI->m_nClickAction == CTacticAI::CA_ATTACK;
    }
    return false;
  }
  bool CursorIs(int picture) const {
    return m_pAI->m_pCursor->GetCursorTexture() == m_pAI->m_pCursorPictures[picture].Get();
  }

  // Hovers every creature of the hero's side, the camera brought to each: none takes the
  // pending spell (the "CastSpellInactive" picture, no cast click). Answers how many were
  // hovered.
  int RejectedOwn() {
    int hovered = 0;
    for (int t = 0; t < m_pAI->GetHeroTroopCount(); ++t)
      for (CTacticCreature* creature : m_pAI->HeroTroop(t).m_live) {
        int x = 0, y = 0;
        Aim(creature, x, y);
        if (m_pAI->m_pHoveredCreature != creature) continue;
        ++hovered;
        EXPECT_EQ(m_pAI->m_nClickAction, CTacticAI::CA_NOTHING) << "an own creature takes the spell";
        EXPECT_TRUE(CursorIs(CTacticAI::CP_CAST_SPELL_INACTIVE));
      }
    return hovered;
  }

  // The first creature of the troops of a side that the pending spell takes; the acting
  // troop's own creatures are tried last.
  CTacticCreature* AimAtSide(int side, int& x, int& y) {
    for (bool acting : {false, true})
      for (int i = 0; i < m_pAI->GetTotalTroopCount(); ++i) {
        CTacticTroop* troop = m_pAI->TroopAt(i);
        if (troop->GetSide() != side || (troop == m_pAI->GetCurrentTroop()) != acting) continue;
        for (CTacticCreature* creature : troop->m_live)
          if (Aim(creature, x, y)) return creature;
      }
    return nullptr;
  }

  // Waits for the cast to end and the turn to pass on.
  void CastPasses(const std::function<void()>& watch = {}) {
    ASSERT_TRUE(Run([&] { return m_pAI->GetCurrentTroop() != m_pHero && m_pAI->GetPhase() != TP_PLAYER_SPELL; }, 3000,
                    watch))
        << "the cast did not end the turn";
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
  CTacticAI* m_pAI = nullptr;
  CTacticTroop* m_pHero = nullptr;
  bool m_bEnemyCast = false;
  std::string m_sAims;  // what each aim met, for the failure messages
};

}  // namespace

TEST_F(BattleSpells, TheHeroCastsFromTheBookAndTheShamanAnswers) {
  StartBattle();
  if (HasFatalFailure()) return;
  CTacticTroop* shaman = nullptr;
  for (int t = 0; t < m_pAI->GetEnemyTroopCount(); ++t)
    if (m_pAI->EnemyTroop(t).m_strUnitName == "Shaman") shaman = &m_pAI->EnemyTroop(t);
  ASSERT_NE(shaman, nullptr) << "the forest pack has no shaman";
  const float shamanMind = SpellsIntelligence(shaman->m_live[0]);
  UntilTurnOf(m_pHero, false);
  ASSERT_FALSE(HasFatalFailure());

  // 1. Fire Strike: aimed at enemies only; the click casts it, the hero's troop pays one
  // point each, the struck troop loses health and the turn passes.
  Choose("spF01_FireStrike");
  ASSERT_FALSE(HasFatalFailure());
  int x = 0, y = 0;
  EXPECT_GT(RejectedOwn(), 0) << "no own creature was hovered";
  CTacticCreature* target = AimAtSide(1, x, y);
  ASSERT_NE(target, nullptr) << "no enemy on the screen takes Fire Strike";
  CTacticTroop* struck = target->GetTroop();
  const int healthBefore = SpellsHealth(*struck);
  std::vector<float> minds;
  for (CTacticCreature* caster : m_pHero->m_live) minds.push_back(SpellsIntelligence(caster));
  Click(x, y);
  ASSERT_FALSE(m_pAI->m_bSpellPending);
  for (std::size_t i = 0; i < minds.size(); ++i) EXPECT_EQ(SpellsIntelligence(m_pHero->m_live[i]), minds[i] - 1.0f);
  CastPasses();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_LT(SpellsHealth(*struck), healthBefore) << "Fire Strike burnt nothing";

  // 2. Regeneration on an own troop on the screen, wounded: at its next turn it heals; a
  // recast in the next round leaves one copy with its turns afresh.
  UntilHeroTurn();
  ASSERT_FALSE(HasFatalFailure());
  for (int t = 0; t < m_pAI->GetHeroTroopCount(); ++t)
    for (CTacticCreature* creature : m_pAI->HeroTroop(t).m_live) creature->SetHealth(creature->GetHealth() - 20);
  Choose("spW03_Regeneration");
  ASSERT_FALSE(HasFatalFailure());
  m_sAims.clear();
  CTacticCreature* healed = AimAtSide(0, x, y);
  ASSERT_NE(healed, nullptr) << "no own creature takes Regeneration: " << m_sAims;
  CTacticTroop* troop = healed->GetTroop();
  Click(x, y);
  int copies = 0;
  for (int i = 0; i < m_pAI->GetTotalTroopCount(); ++i) copies += SpellsCopies(*m_pAI->TroopAt(i), "spW03_Regeneration");
  EXPECT_EQ(copies, 1) << "phase " << m_pAI->GetPhase() << " pending " << m_pAI->m_bSpellPending << " troop "
                       << troop->m_strUnitName << " aims " << m_sAims;
  // The troop's health just before its turn, then at its start.
  int beforeTurn = SpellsHealth(*troop);
  const auto beforeItsTurn = [&] {
    if (m_pAI->GetCurrentTroop() != troop) beforeTurn = SpellsHealth(*troop);
  };
  CastPasses(beforeItsTurn);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(SpellsCopies(*troop, "spW03_Regeneration"), 1);
  UntilTurnOf(troop, false, beforeItsTurn);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(SpellsHealth(*troop), beforeTurn) << "Regeneration healed nothing at the troop's turn";

  if (troop != m_pHero) UntilHeroTurn();
  ASSERT_FALSE(HasFatalFailure());
  Choose("spW03_Regeneration");
  ASSERT_FALSE(HasFatalFailure());
  bool aimed = false;
  for (CTacticCreature* creature : troop->m_live)
    if (!aimed && Aim(creature, x, y)) aimed = true;
  ASSERT_TRUE(aimed) << m_sAims;
  Click(x, y);
  // The turns of the copy are read while the cast ends: when the healed troop acts next, its
  // own turn counts one of them off at once.
  int turns = 0;
  CastPasses([&] {
    if (nSpell::iSpell* spell = troop->FindSpell("spW03_Regeneration"))
      if (m_pAI->GetCurrentTroop() == m_pHero) turns = spell->GetTurns();
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(SpellsCopies(*troop, "spW03_Regeneration"), 1) << "a recast left two copies";
  EXPECT_EQ(turns, 3) << "the recast did not start the turns afresh";

  // 3. The shaman cast its spell in the pack's turns, paying for it.
  ASSERT_TRUE(Run([&] { return m_bEnemyCast; }, 3000)) << "the shaman never cast";
  EXPECT_LT(SpellsIntelligence(shaman->m_live[0]), shamanMind);
}

TEST_F(BattleSpells, ASpellChosenWhileTheCameraFliesIsAimedAndAFreeHexIsNoTarget) {
  StartBattle();
  if (HasFatalFailure()) return;
  // The turn has just begun: the camera flies to the acting troop.
  ASSERT_TRUE(CameraMoves()) << "no camera flight at the start of the turn";
  CTacticTroop* troop = m_pAI->GetCurrentTroop();
  ASSERT_EQ(troop->GetSide(), 0);
  std::vector<D3DXVECTOR3> before;
  for (const CTacticCreature* creature : troop->m_live) before.push_back(creature->m_vPosition);
  const int cycle = m_pAI->GetCycle();

  // The bar's Spells button (its caption centred 23 pixels below the button's top, the
  // button 32 pixels high), then Fire Strike's line in the book.
  const std::string label = "GUIScene.TacticLevel.buttons.Spells.label";
  ASSERT_EQ(Game().LuaString("type(" + label + ")"), "userdata") << "no Spells button on the bar";
  Click(static_cast<int>(Game().LuaNumber("(" + label + ":GetPos())")),
        static_cast<int>(Game().LuaNumber("select(2, " + label + ":GetPos())")) - 7);
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("SpellBook"); }, 60)) << "no spell book";
  const std::string link = "GUIScene.SpellBook.links.spF01_FireStrike";
  ASSERT_EQ(Game().LuaString("type(" + link + ")"), "userdata") << "Fire Strike is not offered";
  Click(static_cast<int>(Game().LuaNumber("(" + link + ":GetPos())")) + 20,
        static_cast<int>(Game().LuaNumber("select(2, " + link + ":GetPos())")) - 6);
  ASSERT_TRUE(Game().RunUntil([&] { return Level() != nullptr && !Game().ScreenIsCurrent("SpellBook"); }, 60))
      << "the book did not close";
  EXPECT_TRUE(CameraMoves()) << "the camera had come to rest before the battle took the spell";
  ASSERT_TRUE(m_pAI->m_bSpellPending) << "the spell chosen during the flight was lost";
  ASSERT_TRUE(Game().RunUndrawnUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";

  // A free hex the troop could walk to: the inactive cast picture, and a click there does
  // nothing at all.
  const float ground = troop->m_live[0]->m_vPosition.y;
  int x = 0, y = 0;
  bool onHex = false;
  for (int i = 0; i < m_pAI->m_pField->GetCellCount() && !onHex; ++i) {
    if (static_cast<std::size_t>(i) >= troop->m_reachable.GetCount() || !troop->m_reachable[i]) continue;
    const ST_GEX_CELL& cell = m_pAI->m_pField->GetCell(i);
    if (!cell.bFree || !PixelOf(D3DXVECTOR3(cell.x, ground, cell.z), x, y)) continue;
    ASSERT_TRUE(Game().MoveCursorTo(x, y));
    ASSERT_TRUE(Game().RunFrames(3));
    onHex = m_pAI->m_pHoveredCreature == nullptr;
  }
  ASSERT_TRUE(onHex) << "no free hex in reach shows";
  EXPECT_TRUE(CursorIs(CTacticAI::CP_CAST_SPELL_INACTIVE)) << "the hex does not show the aimed spell";
  EXPECT_EQ(m_pAI->m_nClickAction, CTacticAI::CA_NOTHING);
  Click(x, y);
  ASSERT_TRUE(Game().RunFrames(10));
  EXPECT_EQ(m_pAI->GetPhase(), TP_PLAYER_TURN);
  EXPECT_EQ(m_pAI->GetCurrentTroop(), troop) << "the turn passed";
  EXPECT_EQ(m_pAI->GetCycle(), cycle);
  for (std::size_t i = 0; i < before.size() && i < troop->m_live.GetCount(); ++i)
    EXPECT_LT(std::hypot(troop->m_live[i]->m_vPosition.x - before[i].x, troop->m_live[i]->m_vPosition.z - before[i].z),
              0.01f)
        << "the troop walked";
  ASSERT_TRUE(m_pAI->m_bSpellPending) << "the click on the hex dropped the spell";

  // The spell is still aimed: an enemy takes it and a click casts it.
  CTacticCreature* target = AimAtSide(1, x, y);
  ASSERT_NE(target, nullptr) << "no enemy on the screen takes Fire Strike: " << m_sAims;
  Click(x, y);
  EXPECT_FALSE(m_pAI->m_bSpellPending) << "the click on the enemy cast nothing";
  EXPECT_NE(m_pAI->GetPhase(), TP_PLAYER_TURN) << "the turn stays as it was";
}
