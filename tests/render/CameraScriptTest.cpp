// The camera path player: keys read from a Lua path, the eye flown through every key, the
// camera restored at the end, and paths that cannot be read.
#include "render/CameraScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "core/RefPtr.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeRenderHost.h"

namespace {

// Plays Lua camera paths against the real camera and interpolator, with the two demo flight
// scripts served from a test archive. Path turns a Lua literal into the table that Play reads into
// keys, and Frame then steps the player and the interpolator until the flight ends. The player
// waits on the interpolator's IsInterpolating to move on to its next key, so both singletons must
// exist throughout a test. m_Start, taken at the end of the camera's setup, is both where the
// first segment begins and what the camera must return to.
class CameraScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    CArchiveFixture archive;
    archive.Add("camera.lua", ContentFile("camera.lua")).Add("path_camera.lua", ContentFile("path_camera.lua"));
    m_Files.WriteArchive(0, archive.Build());
    new fs::FileSystemArchive;
    CSingleton<lua::CLua>::Instance();
    CSingleton<CGlobalTimer>::Instance()->Start();
    m_pCamera = CSingleton<CCamera>::Instance();
    // With the terrain rules off, nothing lifts the eye or adds a ground height to the target, so
    // positions can be compared exactly.
    m_pCamera->m_bOnGround = false;
    m_pCamera->m_bNeedTgHeight = false;
    m_pCamera->m_fFov = 80.0f;
    m_pCamera->SetOrbit(D3DXVECTOR3(3, 0, 4), D3DXVECTOR3(-25, 40, 0), 15.0f);
    // SetOrbit only marks the orbit as changed; without this recalculation GetState would record
    // an eye that does not belong to the new orbit.
    m_pCamera->UpdateNow();
    m_pCamera->GetState(m_Start);
    m_pInterp = CSingleton<CameraInterpolator>::Instance();
    m_pPlayer = CSingleton<CameraScript>::Instance();
  }
  void TearDown() override {
    KillSingleton<CameraScript>();
    KillSingleton<CameraInterpolator>();
    KillSingleton<CCamera>();
    KillSingleton<CGlobalTimer>();
    KillSingleton<lua::CLua>();
  }

  // The code runs through m_Lua but is read back through the global table, so both must work on
  // the same Lua state. Each call overwrites TestPath.
  CRefPtr<lua::CLOTable> Path(const std::string& code) {
    m_Lua.Run(("TestPath = " + code).c_str());
    return lua::GetGlobalTable()->GetTable("TestPath");
  }

  // One engine frame: the path player, then the interpolator, as the level's collector runs them.
  void Frame(float ms) {
    // A segment that ends in the interpolator is noticed by the player only on the next frame,
    // which leaves the camera standing on the key for the test to see.
    m_pPlayer->Update(ms);
    m_pInterp->Update(ms);
  }

  // The eye is not compared, because a recalculation derives it from the target, rotation and
  // distance.
  static void ExpectState(const ST_CAMERA_STATE& a, const ST_CAMERA_STATE& b) {
    EXPECT_EQ(a.m_vTgPosition, b.m_vTgPosition);
    EXPECT_EQ(a.m_vRotation, b.m_vRotation);
    EXPECT_EQ(a.m_fDistance, b.m_fDistance);
    EXPECT_EQ(a.m_fFov, b.m_fFov);
    EXPECT_EQ(a.m_bOnGround, b.m_bOnGround);
  }

  CFakeRenderHost m_Host;
  CScriptEnv m_Lua;
  CFileSystemEnv m_Files;
  CCamera* m_pCamera = nullptr;
  CameraInterpolator* m_pInterp = nullptr;
  CameraScript* m_pPlayer = nullptr;
  ST_CAMERA_STATE m_Start;
};

}  // namespace

TEST_F(CameraScriptTest, KeysBecomeSegmentsFromTheEye) {
  const CRefPtr<lua::CLOTable> path = Path(
      "{ { pos = {1, 2, 3}, rot = {-10, 20, 0}, {1, 3} },"
      "  { pos = {4, 5, 6}, rot = {-20, 30, 0}, {0, 15} } }");
  m_pPlayer->Play(path.Get());
  ASSERT_EQ(m_pPlayer->m_Keys.size(), 2u);
  const ST_CAMERA_KEY& first = m_pPlayer->m_Keys[0];
  // The flight starts at the eye, not at the orbit's target (3, 0, 4): a linear move runs with
  // distance 0, where the two coincide.
  EXPECT_EQ(first.m_vFromPos, m_Start.m_vPosition);
  EXPECT_EQ(first.m_vFromRot, m_Start.m_vRotation);
  EXPECT_EQ(first.m_vToPos, D3DXVECTOR3(1, 2, 3));
  // The unnamed pair is seconds and thirtieths of a second: {1, 3} gives 1000 + 100 = 1100 ms, and
  // {0, 15} below gives 500 ms.
  EXPECT_FLOAT_EQ(first.m_fTime, 1000.0f + 3 * 33.333332f);
  const ST_CAMERA_KEY& second = m_pPlayer->m_Keys[1];
  EXPECT_EQ(second.m_vFromPos, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(second.m_vFromRot, D3DXVECTOR3(-10, 20, 0));
  EXPECT_EQ(second.m_vToRot, D3DXVECTOR3(-20, 30, 0));
  EXPECT_FLOAT_EQ(second.m_fTime, 15 * 33.333332f);
  EXPECT_TRUE(m_pPlayer->IsPlaying());
}

TEST_F(CameraScriptTest, FlightPassesEveryKeyThenRestoresTheCamera) {
  for (const char* code : {"{ { pos = {10, 20, 30}, rot = {-5, 90, 0}, {0, 6} } }",
                           "{ { pos = {10, 20, 30}, rot = {-5, 90, 0}, {0, 6} },"
                           "  { pos = {-4, 8, 2}, rot = {-40, 350, 0}, {0, 9} },"
                           "  { pos = {0, 50, 0}, rot = {-89, 10, 0}, {1, 0} } }"}) {
    SCOPED_TRACE(code);
    const CRefPtr<lua::CLOTable> path = Path(code);
    m_pPlayer->Play(path.Get());
    const std::vector<ST_CAMERA_KEY> keys = m_pPlayer->m_Keys;
    std::size_t reached = 0;
    // The longer path lasts 200 + 300 + 1000 ms, roughly 50 frames, so the limit only stops a
    // flight that never ends.
    for (int frame = 0; frame < 1000 && m_pPlayer->IsPlaying(); ++frame) {
      // Read before the frame, since the player may advance it. In the frame that restores the
      // camera it is still the last index while reached is already one higher, so the restored
      // view is not checked against a key.
      const std::size_t current = m_pPlayer->m_nCurrent;
      Frame(33.0f);
      // A finished segment leaves the eye exactly on its key.
      if (!m_pInterp->IsInterpolating() && current == reached) {
        EXPECT_EQ(m_pCamera->m_vTgPosition, keys[current].m_vToPos);
        EXPECT_EQ(m_pCamera->m_fDistance, 0.0f);
        ++reached;
      }
    }
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_EQ(reached, keys.size());
    ST_CAMERA_STATE now;
    m_pCamera->GetState(now);
    ExpectState(now, m_Start);
  }
}

TEST_F(CameraScriptTest, WheelZoomDoesNotHoldThePath) {
  const CRefPtr<lua::CLOTable> path =
      Path("{ { pos = {1, 1, 1}, rot = {0, 0, 0}, {5, 0} }, { pos = {2, 2, 2}, rot = {0, 0, 0}, {5, 0} } }");
  m_pPlayer->Play(path.Get());
  // The wheel zoom takes over from the linear move and does not count as interpolating, so the
  // player goes on to key 1 although the 5000 ms segment has barely begun.
  m_pInterp->WheelZoom(1, 0, 100);
  m_pPlayer->Update(1.0f);
  EXPECT_EQ(m_pPlayer->m_nCurrent, 1u);
}

TEST_F(CameraScriptTest, UnreadablePathsThrowAndLeaveTheRunningPath) {
  const CRefPtr<lua::CLOTable> good = Path("{ { pos = {1, 1, 1}, rot = {0, 0, 0}, {1, 0} } }");
  m_pPlayer->Play(good.Get());
  // 100 ms into a 1000 ms segment the camera is between its start and the key, so a restart or a
  // restore by a failed Play would show in the target.
  Frame(100.0f);
  const D3DXVECTOR3 target = m_pCamera->m_vTgPosition;
  // The fifth path breaks only at its second key, after a good first one, so the whole path has to
  // be read before the running one is replaced.
  const char* hostile[] = {
      "{}",
      "{ 5 }",
      "{ { rot = {0, 0, 0}, {1, 0} } }",
      "{ { pos = 'here', rot = {0, 0, 0}, {1, 0} } }",
      "{ { pos = {1, 2, 3}, rot = {0, 0, 0}, {1, 0} }, { pos = {1, 2, 3}, {1, 0} } }",
      "{ { pos = {1, 2, 3}, rot = {0, 0, 0} } }",
      "{ { pos = {1, 2, 3}, rot = {0, 0, 0}, 7 } }",
  };
  for (const char* code : hostile) {
    SCOPED_TRACE(code);
    const CRefPtr<lua::CLOTable> path = Path(code);
    EXPECT_THROW(m_pPlayer->Play(path.Get()), CGameException);
    EXPECT_EQ(m_pPlayer->m_Keys.size(), 1u);
    EXPECT_TRUE(m_pPlayer->IsPlaying());
    EXPECT_EQ(m_pCamera->m_vTgPosition, target);
    // A throw in the middle of reading must still leave the Lua stack balanced.
    EXPECT_EQ(m_Lua.Top(), 0);
  }
  EXPECT_THROW(m_pPlayer->Play(nullptr), CGameException);
}
