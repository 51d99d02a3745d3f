/*
 * Moves the hero and the camera of the world map through injected keys, cursor moves and clicks.
 * Places are read from the engine to choose the next input, then the harness runs turns so that
 * the game reacts. BeginTalkWith joins the pieces: turn the camera, walk, turn again, find the
 * cursor, click. The void functions use fatal assertions, which leave only the function they stand
 * in, so a caller must check for failure before going on.
 */
#include "tests/e2e/support/WorldDriver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Config.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/Npc.h"
#include "world/Talker.h"
#include "world/WorldLevel.h"

void StartWithTheHeroShown(std::unique_ptr<CEngineHarness>& game, int width, int height) {
  ST_ENGINE_RUN run;
  run.width = width;
  run.height = height;
  run.commandLine = "-nologo";
  run.standInWorld = false;
  game = std::make_unique<CEngineHarness>(run);
  game->Start();
  ASSERT_TRUE(game->RunFrames(6));
  ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
  CHero* hero = CHero::Instance();
  // About half the turns are updates of 1000/30 ms, so 2000 turns allow some 33 seconds of game
  // time.
  ASSERT_TRUE(game->RunUndrawnUntil([&] { return hero->IsVisible(); }, 2000)) << "the appearance did not end";
}

// The screen size is read once here, so the driver has to be made after the harness has started
// and does not follow a later change.
CWorldDriver::CWorldDriver(CEngineHarness& game)
    : m_Game(game), m_nWidth(g_nScreenWidth), m_nHeight(g_nScreenHeight) {}

bool CWorldDriver::PixelOf(const D3DXVECTOR3& p, int margin, int& x, int& y) const {
  const CCamera* camera = m_Game.Engine()->m_pCamera;
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), m_nWidth, m_nHeight, margin, x, y);
}

float CWorldDriver::AngleFromView(const D3DXVECTOR3& place) const {
  const CCamera* camera = m_Game.Engine()->m_pCamera;
  const D3DXVECTOR2 look(camera->m_vTgPosition.x - camera->m_vPosition.x,
                         camera->m_vTgPosition.z - camera->m_vPosition.z);
  const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
  const D3DXVECTOR2 way(place.x - hero.x, place.z - hero.z);
  // Dot and cross product on the ground plane, giving an angle that is positive to the left.
  // Looking along +z with the place at -x, ahead is 0 and left is positive, so the result is 90,
  // the A key in WalkHeroTo.
  const float ahead = way.x * look.x + way.y * look.y;
  const float left = way.x * -look.y + way.y * look.x;
  return D3DXToDegree(std::atan2(left, ahead));
}

bool CWorldDriver::WalkHeroTo(const D3DXVECTOR3& place, float near) {
  const auto distance = [&] {
    const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
    return std::hypot(place.x - hero.x, place.z - hero.z);
  };
  // The eight ways, a key or two each, by their angle from the view.
  const struct {
    float angle;
    const char* keys[2];
  } ways[] = {{0, {"W", nullptr}},     {45, {"W", "A"}},  {90, {"A", nullptr}},  {135, {"S", "A"}},
              {180, {"S", nullptr}},   {-135, {"S", "D"}}, {-90, {"D", nullptr}}, {-45, {"W", "D"}}};
  // The walk is followed by the hero's place, not by pictures.
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  bool walked = false;
  for (int leg = 0; leg < 300 && !(walked = distance() < near); ++leg) {
    const float angle = AngleFromView(place);
    // remainder wraps the difference into -180 to 180. For an angle of -170, S at 180 is then 10
    // degrees off and beats S with D at -135, which is 35 off; a plain difference would give 350
    // for S.
    const auto* best = &ways[0];
    for (const auto& way : ways)
      if (std::fabs(std::remainder(angle - way.angle, 360.0f)) < std::fabs(std::remainder(angle - best->angle, 360.0f)))
        best = &way;
    for (const char* key : best->keys)
      if (key != nullptr) InjectKey(key, true);
    const bool ran = m_Game.RunFrames(6);
    // Released before the result is looked at, so no key stays down when the loop ends.
    for (const char* key : best->keys)
      if (key != nullptr) InjectKey(key, false);
    if (!ran) return false;
  }
  return m_Game.RunFrames(4) && walked;
}

EnemyArmy* CWorldDriver::ArmyNamed(const std::string& name) {
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level == nullptr) return nullptr;
  for (CUpdateObject* object : level->GetObjects()) {
    auto* army = dynamic_cast<EnemyArmy*>(object);
    if (army != nullptr && army->GetName() == name) return army;
  }
  return nullptr;
}

bool CWorldDriver::TurnCameraTowards(const D3DXVECTOR3& place) {
  int x = 0, y = 0;
  // In view means the middle half of the width, on a 480 pixel screen x from 121 to 359, and 4
  // pixels clear of the edges.
  const auto inView = [&] { return PixelOf(place, 4, x, y) && x > m_nWidth / 4 && x < 3 * m_nWidth / 4; };
  // A look raised above level (the top edge raises it, and a cursor resting in a corner
  // between moves is at that edge) is first lowered with the bottom edge, as a player would.
  const CCamera* camera = m_Game.Engine()->m_pCamera;
  if (camera != nullptr && camera->m_vRotation.x > -10.0f) {
    if (!m_Game.MoveCursorTo(m_nWidth / 2, m_nHeight - 3)) return false;
    const CEngineHarness::CUndrawnTurns undrawn(m_Game);
    for (int step = 0; step < 600 && camera->m_vRotation.x > -20.0f; ++step) {
      if (!m_Game.Step()) return false;
    }
  }
  for (int edge : {2, m_nWidth - 3}) {
    // A camera flight (the one after the hero's appearance) sets the heading as it goes.
    const CameraInterpolator* flight = CSingleton<CameraInterpolator>::m_instance;
    // Resting the cursor in the middle keeps an edge from turning the camera while the flight and
    // the view are checked.
    if (!m_Game.MoveCursorTo(m_nWidth / 2, m_nHeight / 2)) return false;
    if (!m_Game.RunUndrawnUntil([&] { return flight == nullptr || !flight->IsInterpolating(); }, 600)) return false;
    if (inView()) break;
    if (!m_Game.MoveCursorTo(edge, m_nHeight / 2)) return false;
    // The turn is followed by the camera's numbers, not by pictures.
    const CEngineHarness::CUndrawnTurns undrawn(m_Game);
    float off = std::fabs(AngleFromView(place));
    for (int step = 0; step < 600 && !inView(); ++step) {
      if (!m_Game.Step()) return false;
      // Judged over 20 steps at a time, so small changes between single steps do not decide;
      // inView is still tested at every step.
      if (step % 20 != 19) continue;
      const float now = std::fabs(AngleFromView(place));
      if (now > off) break;  // this edge turns the camera away from the place
      off = now;
    }
  }
  // Leaving the edge stops the turn, and the view is tested again because the move itself runs a
  // step.
  return m_Game.MoveCursorTo(m_nWidth / 2, m_nHeight / 2) && inView();
}

bool CWorldDriver::FindUseCursorOn(CNpc* npc, int& x, int& y) {
  const D3DXVECTOR3 foot = *npc->GetPosition();
  // Points are tried from the feet upwards: a height of 1.0 gives 0.3, 0.6 and 0.9. MoveCursorTo
  // runs a step, so the state read belongs to the new point; on success the cursor stays there for
  // the click.
  for (float up = 0.3f; up < npc->GetHeight(); up += 0.3f) {
    if (!PixelOf(foot + D3DXVECTOR3(0.0f, up, 0.0f), 4, x, y) || !m_Game.MoveCursorTo(x, y)) continue;
    if (m_Game.Engine()->m_pCursor->GetState() == "Use") return true;
  }
  return false;
}

void CWorldDriver::BeginTalkWith(CNpc* npc) {
  ASSERT_NE(npc, nullptr);
  const D3DXVECTOR3 at = *npc->GetPosition();
  const D3DXVECTOR3 middle = at + D3DXVECTOR3(0.0f, npc->GetHeight() / 2, 0.0f);
  ASSERT_TRUE(TurnCameraTowards(middle)) << "the camera does not turn to " << npc->GetNpcName();
  // The hero may stop up to 10 units outside the talk radius, and the walk changes the view, hence
  // the second turn of the camera before the cursor search.
  ASSERT_TRUE(WalkHeroTo(at, npc->GetTalkRadius() + 10.0f)) << "the hero did not get near " << npc->GetNpcName();
  ASSERT_TRUE(TurnCameraTowards(middle)) << npc->GetNpcName() << " is not in view";
  int x = 0, y = 0;
  ASSERT_TRUE(FindUseCursorOn(npc, x, y)) << "no Use cursor over " << npc->GetNpcName();
  ASSERT_TRUE(m_Game.ClickAt(x, y));
  const CTalker* talker = CTalker::Get();
  ASSERT_NE(talker, nullptr);
  ASSERT_TRUE(m_Game.RunUntil([&] { return talker->IsBusy(); }, 300))
      << "the click on " << npc->GetNpcName() << " began no talk; hero at " << CHero::Instance()->m_vPosition.x << ", "
      << CHero::Instance()->m_vPosition.z << ", "
      << npc->GetNpcName() << " at " << at.x << ", " << at.z;
}

void CWorldDriver::OpenFromGameMenu(const std::string& button, const std::string& screen) {
  ASSERT_TRUE(m_Game.PressKey("Escape"));
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(m_Game.ClickButton(button)) << "no button " << button;
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent(screen); }, 30)) << button << " opened nothing";
  ASSERT_TRUE(m_Game.RunFrames(2));
}

void CWorldDriver::ChooseInGameMenu(const std::string& button, const std::string& screen, const std::string& choice) {
  // Without this wrapper a failure in OpenFromGameMenu would return only from there and the click
  // would still be made.
  ASSERT_NO_FATAL_FAILURE(OpenFromGameMenu(button, screen));
  ASSERT_TRUE(m_Game.ClickButton(choice)) << "no button " << choice;
}

void CWorldDriver::OpenLoadOnTheMainMenu() {
  ASSERT_TRUE(m_Game.PressKey("Escape"));
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(m_Game.ClickButton("Exit to menu"));
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("MainMenu"); }, 60)) << "no main menu";
  // Two more turns let a newly current screen update and be drawn before its captions are read.
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(m_Game.ClickButton("Load")) << "the main menu has no Load";
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("Load"); }, 30)) << "Load opened nothing";
  ASSERT_TRUE(m_Game.RunFrames(2));
}
