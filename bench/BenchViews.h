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

#include "engine/TimedViews.h"
#include "platform/D3DX9Tex.h"
#include "render/RenderDevice.h"

namespace nBench {

inline constexpr const char* BENCH_PICTURES_VARIABLE = "CORVANEX_BENCH_PICTURES";

// The camera as it was when the watch began, against the camera after each frame.
class CCameraWatch {
 public:
  CCameraWatch() : m_Start(CTimedViews::CameraNow()) {}

  // After a frame: false once the camera has left the view it had when the watch began.
  bool Still() {
    m_bMoved = m_bMoved || !CTimedViews::SameView(m_Start, CTimedViews::CameraNow());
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
