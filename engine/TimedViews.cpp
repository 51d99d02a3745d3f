#include "engine/TimedViews.h"

#include <cstdlib>
#include <cstring>

#include "core/Config.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/OutsideValue.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// The hero at the wolves of the forest (their circle of radius 40 at -440, -40) stands 60
// units east of it, short of the band in which an aggressive army comes for him; the town
// Riverford (at -500, 170) has its gate at -500, 132, on its south side.
const ST_TIMED_VIEW kViews[] = {
    {"hero", "behind the hero as a player walks", TVP_WORLD_MAP, -340.0f, -40.0f, 90.0f, -20.0f, 90.0f, 26.0f},
    {"level", "level across the grass", TVP_WORLD_MAP, -340.0f, -40.0f, 90.0f, 0.0f, 90.0f, 26.0f},
    {"town", "the town from its gate", TVP_WORLD_MAP, -500.0f, 112.0f, 180.0f, -15.0f, 0.0f, 40.0f},
    {"battle", "the battle from the player's first turn", TVP_BATTLE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
};

}  // namespace

std::span<const ST_TIMED_VIEW> CTimedViews::All() { return kViews; }

const ST_TIMED_VIEW* CTimedViews::Find(const std::string& name) {
  for (const ST_TIMED_VIEW& view : kViews)
    if (name == view.m_pName) return &view;
  return nullptr;
}

const ST_TIMED_VIEW* CTimedViews::ParseValue(const char* value) {
  if (value == nullptr || *value == '\0' || std::strlen(value) > 16) return nullptr;
  const ST_TIMED_VIEW* view = Find(value);
  return view != nullptr && view->m_ePlace == TVP_WORLD_MAP ? view : nullptr;
}

std::string CTimedViews::ValueNotice(const char* value) {
  if (value == nullptr || *value == '\0' || ParseValue(value) != nullptr) return {};
  std::string names;
  for (const ST_TIMED_VIEW& view : kViews) {
    if (view.m_ePlace != TVP_WORLD_MAP) continue;
    names += names.empty() ? "" : ", ";
    names += view.m_pName;
  }
  return std::string(TIMED_VIEW_VARIABLE) + "=" + QuoteOutsideValue(value) + " is not understood (a view of the " +
         "world map: " + names + ")\n";
}

bool CTimedViews::ApplyWorldView(const ST_TIMED_VIEW& view) {
  CWorldLevel* level = CEngine::GetWorldLevel();
  CHero* hero = level != nullptr ? level->GetHero() : nullptr;
  CCamera* camera = CSingleton<CCamera>::m_instance;
  if (view.m_ePlace != TVP_WORLD_MAP || hero == nullptr || camera == nullptr) return false;
  // A flight still running (the level's opening one towards the hero's preset) would carry
  // the camera away from the view.
  if (CameraInterpolator* flights = CSingleton<CameraInterpolator>::m_instance) flights->StopAll();
  // The jump puts the camera behind the hero at his preset; the view's orbit replaces it.
  hero->SetPos(view.m_fHeroX, view.m_fHeroZ, view.m_fHeroYaw);
  D3DXVECTOR3 target = *camera->GetTarget();
  target.x = view.m_fHeroX;
  target.z = view.m_fHeroZ;
  camera->SetOrbit(target, D3DXVECTOR3(view.m_fPitch, view.m_fYaw, 0.0f), view.m_fDistance);
  camera->SetZoomDistance(view.m_fDistance);
  camera->UpdateNow();
  return true;
}

void CTimedViews::ApplyAskedViewOnce() {
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level == nullptr || level->GetEngineLevelNumber() == m_nViewedLevel ||
      CSingleton<CEngine>::m_instance->GetCurrentScene() != static_cast<CScene*>(level))
    return;
  m_nViewedLevel = level->GetEngineLevelNumber();
  const ST_TIMED_VIEW* asked = ParseValue(std::getenv(TIMED_VIEW_VARIABLE));
  if (asked == nullptr) return;
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->Park(0.5f * g_fScreenWidth, 0.5f * g_fScreenHeight);
  ApplyWorldView(*asked);
}
