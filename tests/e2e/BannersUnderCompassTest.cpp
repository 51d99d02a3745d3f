// The banners of the running game stand in the world, under the screen's own controls: a
// banner placed where the camera shows it right behind the compass (the wolf pack's on the
// world map, a troop's in the battle) leaves the compass's dial as it was, while it shows
// around the dial.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mesh/LoopAnimation.h"
#include "render/Camera.h"
#include "tactic/Standard.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/EnemyArmy.h"
#include "world/WorldUnit.h"

namespace {

// The compass's dial in the 800 x 600 units of the heads-up icons (content/worldlevel.lua).
constexpr float kDialMiddleX = 752.0f;
constexpr float kDialMiddleY = 48.0f;
constexpr float kDialRadius = 40.0f;
// How far from the eye the banner is set.
constexpr float kBannerDistance = 30.0f;

// The middle of the eight corners carried by the matrix.
D3DXVECTOR3 BoxMiddle(const D3DXVECTOR3* corners, const D3DXMATRIX& world) {
  D3DXVECTOR3 sum(0, 0, 0);
  for (int i = 0; i < 8; ++i) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &corners[i], &world);
    sum += p;
  }
  return sum * 0.125f;
}

class BannersUnderCompass : public testing::Test {
 protected:
  // The world point the camera shows at the dial's middle, kBannerDistance from the eye.
  D3DXVECTOR3 BehindTheDial() {
    const CCamera* camera = CSingleton<CCamera>::Instance();
    D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection(), inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    const float x = kDialMiddleX / 800.0f * 2.0f - 1.0f, y = 1.0f - kDialMiddleY / 600.0f * 2.0f;
    D3DXVECTOR3 nearPoint(x, y, 0.0f), farPoint(x, y, 1.0f);
    D3DXVec3TransformCoord(&nearPoint, &nearPoint, &inverse);
    D3DXVec3TransformCoord(&farPoint, &farPoint, &inverse);
    D3DXVECTOR3 way = farPoint - nearPoint;
    D3DXVec3Normalize(&way, &way);
    return camera->m_vPosition + way * kBannerDistance;
  }

  // Places the banner by the translation `place` takes, so that the middle of the box
  // `place` answers lands on the point.
  static void PlaceMiddleAt(const D3DXVECTOR3& point, const std::function<D3DXVECTOR3(const D3DXVECTOR3&)>& place) {
    const D3DXVECTOR3 middle = place(point);
    place(point + (point - middle));
  }

  // The game drawn as it stands, nothing updated, and read back.
  std::vector<std::uint32_t> Picture() {
    EXPECT_TRUE(m_pGame->DrawAgain());
    return m_pGame->BackBuffer(&m_nWidth, &m_nHeight);
  }

  // Compares the picture with the banner behind the dial and the one with it away: inside the
  // dial's opaque face nothing changes, around the dial the banner shows.
  void ExpectDialOverBanner(const std::vector<std::uint32_t>& behind, const std::vector<std::uint32_t>& away) {
    ASSERT_EQ(behind.size(), away.size());
    const float sx = static_cast<float>(m_nWidth) / 800.0f, sy = static_cast<float>(m_nHeight) / 600.0f;
    int onFace = 0, faceChanged = 0, around = 0;
    for (int y = 0; y < m_nHeight; ++y) {
      for (int x = 0; x < m_nWidth; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / sx - kDialMiddleX;
        const float dy = (static_cast<float>(y) + 0.5f) / sy - kDialMiddleY;
        const float r = std::sqrt(dx * dx + dy * dy) / kDialRadius;
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) + static_cast<std::size_t>(x);
        const bool changed = (behind[i] & 0xFFFFFFu) != (away[i] & 0xFFFFFFu);
        if (r < 0.8f) {
          ++onFace;
          faceChanged += changed ? 1 : 0;
        } else if (r > 1.1f && r < 2.0f) {
          around += changed ? 1 : 0;
        }
      }
    }
    ASSERT_GT(onFace, 100);
    EXPECT_GT(around, 50) << "the banner does not show around the dial";
    EXPECT_EQ(faceChanged, 0) << "the banner shows on the dial's face (" << faceChanged << " of " << onFace << " pixels)";
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

}  // namespace

TEST_F(BannersUnderCompass, TheWolfPacksBannerOnTheMapStaysUnderTheCompass) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 7));
  ASSERT_TRUE(m_pGame->RunUntilFadeEnds());
  // The hero beside the pack, outside its circle, so that the pack is in view and drawn.
  m_pGame->LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1] + p[3] + 40, p[2], 90)");
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 600)) << "the camera does not come to rest";
  ASSERT_TRUE(m_pGame->RunFrames(4));
  EnemyArmy* army = CWorldDriver::ArmyNamed("ForestWolves");
  ASSERT_NE(army, nullptr);
  ASSERT_TRUE(army->IsArmyVisible()) << "the pack is out of view";
  CWorldUnit* bearer = nullptr;
  for (CWorldUnit* unit : army->GetUnits())
    if (unit->GetStandard() != nullptr && bearer == nullptr) bearer = unit;
  ASSERT_NE(bearer, nullptr) << "no figure of the pack carries a banner";
  CLoopAnimation* banner = bearer->GetStandard();

  // The figure turned as the camera is, its banner's middle behind the dial's middle.
  const float yaw = CSingleton<CCamera>::Instance()->m_vRotation.y;
  const auto place = [&](const D3DXVECTOR3& at) {
    D3DXMATRIX turn, move;
    D3DXMatrixRotationY(&turn, yaw * 0.0174533f);
    D3DXMatrixTranslation(&move, at.x, at.y, at.z);
    bearer->m_mWorld = turn * move;
    bearer->m_vPosition = at;
    // The banner's own matrix, as the figure draws it.
    banner->m_vPosition = D3DXVECTOR3(2.0f, 0.0f, 2.0f);
    banner->m_vRotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    banner->m_bPositionDirty = banner->m_bRotationDirty = true;
    banner->UpdateTransform();
    return BoxMiddle(banner->GetBoxCorners(), banner->GetLocalWorld() * bearer->m_mWorld);
  };
  PlaceMiddleAt(BehindTheDial(), place);
  const std::vector<std::uint32_t> behind = Picture();
  m_pGame->KeepScreenshot("banner_under_compass_map");
  place(CSingleton<CCamera>::Instance()->m_vPosition - D3DXVECTOR3(0.0f, 500.0f, 0.0f));
  ExpectDialOverBanner(behind, Picture());
}

TEST_F(BannersUnderCompass, ATroopsBannerInTheBattleStaysUnderTheCompass) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 7));
  CBattleDriver battle(*m_pGame);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(battle.RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_NE(battle.AI(), nullptr);
  ASSERT_GT(battle.AI()->GetHeroTroopCount(), 0);
  CStandard* banner = battle.AI()->HeroTroop(0).m_pStandard;
  ASSERT_NE(banner, nullptr) << "the player's first troop carries no banner";

  // The banner turned as the camera is, its cloth's middle behind the dial's middle.
  const float yaw = CSingleton<CCamera>::Instance()->m_vRotation.y;
  const auto place = [&](const D3DXVECTOR3& at) {
    banner->m_vPosition = at;
    banner->m_vRotation = D3DXVECTOR3(0.0f, yaw, 0.0f);
    banner->m_bPositionDirty = banner->m_bRotationDirty = true;
    // The flag's matrix as the banner composes it when drawn: twice its scale, its yaw, its place.
    D3DXMATRIX scale, turn, move;
    D3DXMatrixScaling(&scale, 2.0f * banner->m_vScale.x, 2.0f * banner->m_vScale.y, 2.0f * banner->m_vScale.z);
    D3DXMatrixRotationY(&turn, yaw * 0.0174533f);
    D3DXMatrixTranslation(&move, at.x, at.y, at.z);
    return BoxMiddle(banner->GetPickBox(), scale * turn * move);
  };
  PlaceMiddleAt(BehindTheDial(), place);
  const std::vector<std::uint32_t> behind = Picture();
  m_pGame->KeepScreenshot("banner_under_compass_battle");
  place(CSingleton<CCamera>::Instance()->m_vPosition - D3DXVECTOR3(0.0f, 500.0f, 0.0f));
  ExpectDialOverBanner(behind, Picture());
}
