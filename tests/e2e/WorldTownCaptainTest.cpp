// Captain Brenna as the player meets her: the hero comes from the square and
// the gate, south of her, the camera behind him turned to her. In that view she
// faces him (the gold badge on her chest shows, not her braid) and her "!"
// stands just above her head, not up at the smithy's roof. Both are read from
// the picture: the sign is what the offer's end takes away, she is what her
// going away takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/GlobalTimer.h"
#include "engine/Engine.h"
#include "terrain/Clock.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using Picture = std::vector<std::uint32_t>;

// The sign's gold and the badge's, lit or in shade: a deep yellow (skin, hair
// and the door's wood are too grey, the grass too green).
bool CaptainGold(std::uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r >= g && g > b + 40 && r > b + 70;
}

int CaptainChange(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift : {0, 8, 16})
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                    static_cast<int>((b >> shift) & 0xFF));
  return sum;
}

// A screen rectangle, rows and columns inclusive.
struct ST_CAPTAIN_AREA {
  int m_nLeft, m_nTop, m_nRight, m_nBottom;
};

}  // namespace

TEST(WorldTownCaptain, SheFacesThePlayerComingInAndHerSignStandsJustAboveHerHead) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kWidth;
  run.height = kHeight;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  // Noon, so that her shadow stays at her feet.
  game.LuaRun("Clock_SetCoefTime(0)");
  CClock::m_instance->SetTime(12, 0, 0, 0);
  game.LuaRun("Clock_AddMin(0)");

  CNpc* brenna = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NE(brenna, nullptr);
  const D3DXVECTOR3 at = *brenna->GetPosition();
  // The hero comes from the square and the gate, south of her, a few steps
  // beyond her talk radius, the camera behind him turned to her.
  game.LuaRun("WorldHero:SetPos(" + std::to_string(at.x) + ", " +
              std::to_string(at.z - brenna->GetTalkRadius() - 8.0f) + ", 180)");
  ASSERT_TRUE(game.RunFrames(30));
  CWorldDriver world(game);
  ASSERT_TRUE(world.TurnCameraTowards(at));
  ASSERT_TRUE(game.RunFrames(10));

  // Where she stands on the screen, and how many pixels a unit is there; a
  // point above her feet leans with the view, so each height has its own
  // column.
  int footX = 0, footY = 0, headX = 0, headY = 0, chestX = 0, chestY = 0;
  ASSERT_TRUE(world.PixelOf(at, 4, footX, footY));
  ASSERT_TRUE(
      world.PixelOf(at + D3DXVECTOR3(0.0f, 4.0f, 0.0f), 4, headX, headY));
  ASSERT_TRUE(
      world.PixelOf(at + D3DXVECTOR3(0.0f, 2.75f, 0.0f), 4, chestX, chestY));
  const float unit = static_cast<float>(footY - headY) / 4.0f;
  ASSERT_GT(unit, 4.0f) << "she is too small to be seen";
  const int half = static_cast<int>(unit * 1.2f);
  const auto row = [&](float height) {
    return footY - static_cast<int>(height * unit);
  };

  // Two pictures of one frozen moment, with the sign and without it; a third
  // once she has gone.
  game.Engine()->m_pTimer->TogglePause();
  ASSERT_TRUE(game.RunFrames(2));
  const Picture withSign = game.BackBuffer();
  game.LuaRun("Dialog.Offers.Brenna = nil");
  ASSERT_TRUE(game.RunFrames(2));
  const Picture withoutSign = game.BackBuffer();
  game.Engine()->m_pTimer->TogglePause();
  game.LuaRun("WorldNPC.Brenna:SetPos(" + std::to_string(at.x) + ", " +
              std::to_string(at.z) + ", " + std::to_string(at.y - 60.0f) + ")");
  ASSERT_TRUE(game.RunFrames(2));
  const Picture withoutHer = game.BackBuffer();

  const auto scan = [&](const ST_CAPTAIN_AREA& area, const auto& take) {
    for (int y = std::max(0, area.m_nTop);
         y <= std::min(kHeight - 1, area.m_nBottom); ++y)
      for (int x = std::max(0, area.m_nLeft);
           x <= std::min(kWidth - 1, area.m_nRight); ++x)
        take(x, y, static_cast<size_t>(y) * kWidth + x);
  };

  // She faces the player: the badge on her chest (between 2.4 and 3.1 units up)
  // shows.
  int badge = 0;
  scan({chestX - half / 2, row(3.1f), chestX + half / 2, row(2.4f)},
       [&](int, int, size_t i) {
         badge += CaptainGold(withoutSign[i]) ? 1 : 0;
       });
  EXPECT_GE(badge, 3) << "the player sees her back";

  // The sign: the gold the offer's end took away, anywhere over her.
  int signBottom = -1, signLeft = kWidth, signRight = -1;
  scan({headX - 3 * half, 0, headX + 3 * half, footY},
       [&](int x, int y, size_t i) {
         if (CaptainGold(withSign[i]) && !CaptainGold(withoutSign[i])) {
           signBottom = std::max(signBottom, y);
           signLeft = std::min(signLeft, x);
           signRight = std::max(signRight, x);
         }
       });
  ASSERT_GE(signBottom, 0) << "no sign over her";
  // Her head: the highest pixel her going away changed, over her feet.
  int headTop = -1;
  scan({headX - half, row(6.0f), headX + half, footY},
       [&](int, int y, size_t i) {
         if (headTop < 0 && CaptainChange(withoutSign[i], withoutHer[i]) > 40)
           headTop = y;
       });
  ASSERT_GE(headTop, 0) << "she is not on the screen";
  // Just above her head: not over her face, not a figure's height up.
  EXPECT_LE(signBottom, headTop + 2) << "the sign covers her head";
  EXPECT_LE(headTop - signBottom, static_cast<int>(1.5f * unit))
      << "the sign stands " << headTop - signBottom << " px above her head ("
      << unit << " px a unit)";
  EXPECT_LE(std::abs((signLeft + signRight) / 2 - headX),
            static_cast<int>(unit / 2))
      << "the sign is not over her";
}
