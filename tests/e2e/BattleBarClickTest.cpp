// A click is taken where it is made. On a button of the battle's bar it is the button's alone,
// also when the pointer reaches the button in the very frame of the click (a jump from a lit
// hex, as a fast hand or a scripted pointer makes) and when the button lies over a lit hex:
// the spell book opens and the acting troop stays where it stands with its turn still to
// play, also after the book is closed. The jump is made onto the button where the bar has it
// and onto the button laid over another lit hex: a click judged by the last frame's hover
// walks to the hex the pointer left, one judged by the field under the pointer walks to the
// hex under the button. On a lit hex reached in the frame of the click, the troop walks there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/Button.h"
#include "gui/Cursor.h"
#include "platform/EventInjection.h"
#include "tactic/GexCell.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"


namespace {

class BattleBarClick : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 43));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
    m_pBattle->AcceptBattleOf("ForestWolves");
    ASSERT_FALSE(HasFatalFailure());
    m_pBattle->RunOpening();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_pGame->RunUndrawnUntil(
        [&] {
          CTacticAI* ai = m_pBattle->AI();
          return ai != nullptr && !ai->IsOpeningRunning() && ai->GetPhase() == TP_PLAYER_TURN &&
                 ai->GetCurrentTroop() != nullptr && ai->GetCurrentTroop()->GetSide() == 0;
        },
        6000))
        << "the player's first turn did not come";
    ASSERT_TRUE(m_pGame->RunUndrawnUntil([] { return !CameraMoves(); }, 1000));
  }

  // The pointer on a free hex the acting troop can reach, away from the bar and the panel,
  // until the battle offers the walk there (the "Move" cursor); false when no such hex shows.
  // A hex under a button laid with its middle at *avoid is passed over. The acting troop,
  // where its creatures stand and the round are kept.
  bool RestOnLitHex(int& x, int& y, const std::pair<int, int>* avoid = nullptr) {
    CTacticAI* ai = m_pBattle->AI();
    CTacticTroop* troop = ai->GetCurrentTroop();
    const float ground = troop->m_live[0]->m_vPosition.y;
    for (int i = 0; i < ai->m_pField->GetCellCount(); ++i) {
      if (static_cast<std::size_t>(i) >= troop->m_reachable.GetCount() || !troop->m_reachable[i]) continue;
      const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
      if (!cell.bFree || !m_pBattle->PixelOf(D3DXVECTOR3(cell.x, ground, cell.z), x, y, true)) continue;
      if (avoid != nullptr && std::abs(x - avoid->first) <= 70 && std::abs(y - avoid->second) <= 26) continue;
      if (!m_pGame->MoveCursorTo(x, y) || !m_pGame->RunFrames(3)) return false;
      if (ai->m_nClickAction != CTacticAI::CA_MOVE ||
          ai->m_pCursor->GetCursorTexture() != ai->m_pCursorPictures[CTacticAI::CP_MOVE].Get())
        continue;
      m_pTroop = troop;
      m_Before = Places(troop);
      m_nCycle = ai->GetCycle();
      return true;
    }
    return false;
  }

  // The middle of the bar's "Spells" button, from its caption (centred 23 pixels below the
  // button's top, the button 32 pixels high), and the button itself.
  nGUI::Button* SpellsButton(int& x, int& y) {
    const std::string label = "GUIScene.TacticLevel.buttons.Spells.label";
    if (m_pGame->LuaString("type(" + label + ")") != "userdata") return nullptr;
    x = static_cast<int>(m_pGame->LuaNumber("(" + label + ":GetPos())"));
    y = static_cast<int>(m_pGame->LuaNumber("select(2, " + label + ":GetPos())")) - 7;
    for (CUpdateObject* object : m_pBattle->Level()->GetObjects()) {
      auto* button = dynamic_cast<nGUI::Button*>(object);
      if (button != nullptr && std::abs(button->m_vPosition.x + 60.0f - static_cast<float>(x)) < 1.0f &&
          std::abs(button->m_vPosition.y + 16.0f - static_cast<float>(y)) < 1.0f)
        return button;
    }
    return nullptr;
  }

  // The click opened the spell book, and the troop neither walked nor lost its turn, also
  // once the book is closed.
  void ExpectBookAndTroopStays() {
    CTacticAI* ai = m_pBattle->AI();
    CTacticTroop* troop = m_pTroop;
    EXPECT_TRUE(m_pGame->RunUntil([&] { return m_pGame->ScreenIsCurrent("SpellBook"); }, 60))
        << "the click on Spells opened no spell book";
    EXPECT_FALSE(m_pGame->ScreenTexts().empty()) << "the spell book shows nothing";
    EXPECT_EQ(ai->GetPhase(), TP_PLAYER_TURN) << "the click also acted on the field";
    EXPECT_LT(Moved(m_Before, Places(troop)), 0.01f) << "the troop set off toward the hex";

    ASSERT_TRUE(m_pGame->PressKey("Escape"));
    ASSERT_TRUE(m_pGame->RunUntil(
        [&] { return m_pBattle->Level() != nullptr && !m_pGame->ScreenIsCurrent("SpellBook"); }, 60));
    ASSERT_TRUE(m_pGame->RunFrames(30));
    EXPECT_EQ(ai->GetPhase(), TP_PLAYER_TURN);
    EXPECT_EQ(ai->GetCurrentTroop(), troop) << "the troop's turn passed";
    EXPECT_EQ(ai->GetCycle(), m_nCycle);
    EXPECT_LT(Moved(m_Before, Places(troop)), 0.01f) << "the troop walked";
  }

  // The pointer jumps from one pixel to another and the left button is pressed there: both
  // reach the game in one update. Then the button is released.
  bool JumpAndClick(int fromX, int fromY, int x, int y) {
    return InjectMouseMove(x, y, x - fromX, y - fromY) && InjectMouseButton(InjectedButton::Left, true, x, y) &&
           m_pGame->RunFrames(2) && InjectMouseButton(InjectedButton::Left, false, x, y) && m_pGame->RunFrames(2);
  }

  std::vector<D3DXVECTOR3> Places(CTacticTroop* troop) const {
    std::vector<D3DXVECTOR3> places;
    for (const CTacticCreature* creature : troop->m_live) places.push_back(creature->m_vPosition);
    return places;
  }

  static float Moved(const std::vector<D3DXVECTOR3>& before, const std::vector<D3DXVECTOR3>& after) {
    if (before.size() != after.size()) return 1e9f;
    float most = 0.0f;
    for (std::size_t i = 0; i < before.size(); ++i)
      most = std::max(most, std::hypot(after[i].x - before[i].x, after[i].z - before[i].z));
    return most;
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
  CTacticTroop* m_pTroop = nullptr;
  std::vector<D3DXVECTOR3> m_Before;
  int m_nCycle = 0;
};

}  // namespace

TEST_F(BattleBarClick, AJumpAndClickOnSpellsOpensTheBookAndTheTroopStays) {
  int hexX = 0, hexY = 0;
  ASSERT_TRUE(RestOnLitHex(hexX, hexY)) << "no lit hex offered the walk";

  int x = 0, y = 0;
  nGUI::Button* spells = SpellsButton(x, y);
  ASSERT_NE(spells, nullptr) << "no Spells button on the bar";

  ASSERT_TRUE(JumpAndClick(hexX, hexY, x, y));
  ExpectBookAndTroopStays();
  if (HasFatalFailure()) return;

  // Again onto the button laid over a lit hex, from another lit hex clear of it.
  int underX = 0, underY = 0;
  ASSERT_TRUE(RestOnLitHex(underX, underY)) << "no lit hex offered the walk";
  const std::pair<int, int> under{underX, underY};
  ASSERT_TRUE(RestOnLitHex(hexX, hexY, &under)) << "no lit hex clear of the button offered the walk";
  spells->SetPosition(static_cast<float>(underX) - 60.0f, static_cast<float>(underY) - 16.0f);
  ASSERT_TRUE(m_pGame->RunFrames(4));
  ASSERT_EQ(m_pBattle->AI()->m_nClickAction, CTacticAI::CA_MOVE) << "the pointer left its lit hex";
  ASSERT_TRUE(JumpAndClick(hexX, hexY, underX, underY));
  ExpectBookAndTroopStays();
}

// A control that lies over a lit hex takes the click alone: the pointer rests on the button
// (the hex under it) and clicks.
TEST_F(BattleBarClick, AClickOnAButtonOverALitHexIsTheButtons) {
  int hexX = 0, hexY = 0;
  ASSERT_TRUE(RestOnLitHex(hexX, hexY)) << "no lit hex offered the walk";
  int x = 0, y = 0;
  nGUI::Button* spells = SpellsButton(x, y);
  ASSERT_NE(spells, nullptr) << "no Spells button on the bar";
  // The button is laid over the hex under the pointer.
  spells->SetPosition(static_cast<float>(hexX) - 60.0f, static_cast<float>(hexY) - 16.0f);
  ASSERT_TRUE(m_pGame->RunFrames(4));
  ASSERT_TRUE(m_pGame->ClickAt(hexX, hexY));
  ExpectBookAndTroopStays();
}

// The control case: a click on a lit hex itself, made in the frame the pointer reaches it, is
// taken where it happens: the troop walks to that hex.
TEST_F(BattleBarClick, AJumpAndClickOnAHexWalksThere) {
  int hexX = 0, hexY = 0;
  ASSERT_TRUE(RestOnLitHex(hexX, hexY)) << "no lit hex offered the walk";
  CTacticAI* ai = m_pBattle->AI();
  CTacticTroop* troop = ai->GetCurrentTroop();
  // The pointer first rests on a hex out of the troop's reach, where a click does nothing...
  int restX = 0, restY = 0;
  bool resting = false;
  const float ground = troop->m_live[0]->m_vPosition.y;
  for (int i = 0; i < ai->m_pField->GetCellCount() && !resting; ++i) {
    if (static_cast<std::size_t>(i) < troop->m_reachable.GetCount() && troop->m_reachable[i]) continue;
    const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
    if (!cell.bFree || !m_pBattle->PixelOf(D3DXVECTOR3(cell.x, ground, cell.z), restX, restY, true)) continue;
    if (std::abs(restX - hexX) + std::abs(restY - hexY) < 40) continue;
    ASSERT_TRUE(m_pGame->MoveCursorTo(restX, restY));
    ASSERT_TRUE(m_pGame->RunFrames(3));
    resting = ai->m_nClickAction == CTacticAI::CA_NOTHING &&
              ai->m_pCursor->GetCursorTexture() == ai->m_pCursorPictures[CTacticAI::CP_MOVE_INACTIVE].Get();
  }
  ASSERT_TRUE(resting) << "no hex out of reach showed";
  // ...then jumps onto the lit hex and clicks there.
  ASSERT_TRUE(JumpAndClick(restX, restY, hexX, hexY));
  EXPECT_EQ(ai->GetPhase(), TP_PLAYER_MOVE) << "the click on the lit hex was not taken there";
}
