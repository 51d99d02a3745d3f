/*
 * Turns a table of path keys into a queue of segments and feeds them one at a time to the shared
 * interpolator. Play builds the queue, saves the camera and starts the first segment; Update then
 * polls the interpolator and moves on, until the saved camera is restored.
 */
#include "render/CameraScript.h"

#include "core/RefPtr.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "script/LOTable.h"

#include <utility>

void CameraScript::Play(lua::CLOTable* keys) {
  if (keys == nullptr) THROW_GAME_EXCEPTION("CameraScript::Play: no path");
  CCamera* camera = CSingleton<CCamera>::Instance();
  // The whole path is read before anything changes, so that a broken path leaves the
  // camera and a running path alone.
  std::vector<ST_CAMERA_KEY> path;
  const CRefPtr<lua::CLOTable> first = keys->GetTable(1.0f);
  // The live camera stands in for the missing earlier key, so n keys give n segments.
  path.emplace_back(camera->m_vPosition, ST_CAMERA_KEY::ReadPosition(first.Get()), camera->m_vRotation,
                    ST_CAMERA_KEY::ReadRotation(first.Get()), ST_CAMERA_KEY::ReadTime(first.Get()));
  const int count = keys->GetSize();
  CRefPtr<lua::CLOTable> previous = first;
  for (int i = 2; i <= count; ++i) {
    const CRefPtr<lua::CLOTable> current = keys->GetTable(static_cast<float>(i));
    ST_CAMERA_KEY key;
    key.Read(previous.Get(), current.Get());
    path.push_back(key);
    previous = current;
  }

  // Must come before StartKey, whose move changes the camera that is being saved.
  camera->GetState(m_SavedState);
  m_Keys = std::move(path);
  m_nCurrent = 0;
  CSingleton<CameraInterpolator>::Instance()->StartKey(m_Keys[m_nCurrent]);
  m_nPlaying = 1;
}

void CameraScript::Update(float /*elapsedMs*/) {
  if (m_nPlaying != 1) return;
  CameraInterpolator* interpolator = CSingleton<CameraInterpolator>::Instance();
  if (interpolator->IsInterpolating()) return;
  ++m_nCurrent;
  if (m_nCurrent >= m_Keys.size()) {
    // Cleared at the end, so later updates return at once and the camera is restored a single
    // time.
    m_nPlaying = 0;
    CSingleton<CCamera>::Instance()->SetState(m_SavedState);
    return;
  }
  interpolator->StartKey(m_Keys[m_nCurrent]);
}
