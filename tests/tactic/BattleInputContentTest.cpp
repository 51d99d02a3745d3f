// The demo content that the battle's camera control and turn input rely on: every cursor
// state they set is named in "Cursors.dat", the camera keys are known key names, and the
// battle camera's distance limits make a usable range.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tactic/BattleCameraMotion.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

std::string ReadContent(const char* name) {
  std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/content/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(BattleInputContentTest, CursorsNameEveryBattleState) {
  const std::string cursors = ReadContent("Cursors.dat");
  ASSERT_FALSE(cursors.empty());
  for (const char* state : {"Default", "Use", "NoChange", "Camera", "Move", "MoveInactive", "Attack",
                            "AttackInactive", "CastSpell", "CastSpellInactive", "Arrow", "ArrowInactive",
                            "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"}) {
    // A name stands at the start of its line, followed by blanks and the picture.
    EXPECT_NE(cursors.find("\n  " + std::string(state) + " "), std::string::npos) << state;
  }
}

TEST(BattleInputContentTest, CameraKeysAndLimitsLoad) {
  CScriptEnv lua;
  lua.Run(ReadContent("Input.lua").c_str());
  lua.Run(ReadContent("camera.lua").c_str());
  CBattleCameraMotion motion;
  motion.SetDistanceLimits(-1.0f, -1.0f);
  motion.LoadSettings();
  for (std::uint8_t key : {motion.m_nForwardKey, motion.m_nBackKey, motion.m_nLeftKey, motion.m_nRightKey,
                           motion.m_nToCurrentTroopKey})
    EXPECT_NE(key, CBattleCameraMotion::KEY_UNSET);
  EXPECT_NE(motion.m_nToCurrentTroopKey, CBattleCameraMotion::KEY_GRID);
  EXPECT_NE(motion.m_nToCurrentTroopKey, CBattleCameraMotion::KEY_SPELL_BOOK);
  EXPECT_GT(motion.m_fMinDistance, 0.0f);
  EXPECT_LT(motion.m_fMinDistance, motion.m_fMaxDistance);
}
