#include "tests/e2e/support/WorldDriver.h"

#include <gtest/gtest.h>

#include "tests/e2e/support/EngineHarness.h"

void CWorldDriver::ChooseInGameMenu(const std::string& button, const std::string& screen, const std::string& choice) {
  ASSERT_TRUE(m_Game.PressKey("Escape"));
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(m_Game.ClickButton(button)) << "no button " << button;
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent(screen); }, 30)) << button << " opened nothing";
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(m_Game.ClickButton(choice)) << "no button " << choice;
}
