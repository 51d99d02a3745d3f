#pragma once
// What the benchmarks that draw the world map or the battle share with their check
// (tests/bench): a watch over the camera during the timed frames (a benchmark whose camera
// moved timed another picture than it names, and fails) and the last picture of a named view
// written on request. The views themselves are the game's (engine/TimedViews.h).
// With CORVANEX_BENCH_PICTURES set to a folder, a benchmark of a view writes its last frame
// there as "<view>.png" (a variant adds its own suffix), the pictures of README's views.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <cmath>

#include "core/Config.h"
#include "core/Singleton.h"
#include "engine/TimedViews.h"
#include "gui/Cursor.h"
#include "platform/D3DX9Tex.h"
#include "render/Camera.h"
#include "render/CameraState.h"
#include "render/RenderDevice.h"

namespace nBench {

inline constexpr const char* BENCH_PICTURES_VARIABLE = "CORVANEX_BENCH_PICTURES";

// The cursor stays at (x, y), in screen pixels, whatever the mouse does.
inline void ParkCursor(float x, float y) {
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->Park(x, y);
}

// The cursor parked in the middle of the screen, over the hero of a world-map view.
inline void ParkCursorMidScreen() { ParkCursor(0.5f * g_fScreenWidth, 0.5f * g_fScreenHeight); }

// The camera's eye, target, angles and distance now (all zero without a camera).
inline ST_CAMERA_STATE CameraNow() {
  ST_CAMERA_STATE state;
  if (const CCamera* camera = CSingleton<CCamera>::m_instance) camera->GetState(state);
  return state;
}

// Whether two cameras show the same view: eye, target, angles and distance within 0.001.
inline bool SameView(const ST_CAMERA_STATE& a, const ST_CAMERA_STATE& b) {
  const auto near = [](const D3DXVECTOR3& u, const D3DXVECTOR3& v) {
    return std::fabs(u.x - v.x) <= 0.001f && std::fabs(u.y - v.y) <= 0.001f && std::fabs(u.z - v.z) <= 0.001f;
  };
  return near(a.m_vPosition, b.m_vPosition) && near(a.m_vTgPosition, b.m_vTgPosition) &&
         near(a.m_vRotation, b.m_vRotation) && std::fabs(a.m_fDistance - b.m_fDistance) <= 0.001f;
}

// The camera as it was when the watch began, against the camera after each frame.
class CCameraWatch {
 public:
  CCameraWatch() : m_Start(CameraNow()) {}

  // After a frame: false once the camera has left the view it had when the watch began.
  bool Still() {
    m_bMoved = m_bMoved || !SameView(m_Start, CameraNow());
    return !m_bMoved;
  }

 private:
  ST_CAMERA_STATE m_Start;
  bool m_bMoved = false;
};

// Writes the presented frame as `<folder>/<name>.png` when CORVANEX_BENCH_PICTURES names a
// folder; false only when a picture was asked for and could not be written.
inline bool WriteViewPicture(const std::string& name) {
  const char* folder = std::getenv(BENCH_PICTURES_VARIABLE);
  if (folder == nullptr || *folder == '\0') return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  IDirect3DSurface9* back = nullptr;
  if (FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || back == nullptr) return false;
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  const bool written = SUCCEEDED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back, nullptr, nullptr));
  back->Release();
  return written;
}

}  // namespace nBench
