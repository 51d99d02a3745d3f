// Decoding a 640 x 480 demo video (MPEG-4 Part 2, 60 frames, made by the content tool's
// clip writer): frames per second of FFmpeg's decode alone, of decode with the conversion
// to BGRA, and of the whole video-texture path (decode, conversion, texture lock and upload
// through NBinkFile::CBinkFile on the offscreen device). Frames are taken in order and
// wrap to the first (a seek) after the last. Each run checks its work: the picture of the
// last frame taken must carry that frame's number in its frame-code strip; the texture path
// also fails when the video does not open with its texture or the texture cannot be locked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/D3D9.h"
#include "platform/D3D9Device.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/VideoDecoder.h"
#include "platform/Window.h"
#include "render/BinkFile.h"
#include "tests/support/DemoClip.h"
#include "tests/support/PresentParameters.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int FRAMES = 60;

ST_DEMO_CLIP BenchClip() {
  ST_DEMO_CLIP clip;  // 640 x 480, 25 frames per second
  clip.frames = FRAMES;
  clip.frameCode = true;
  clip.sound = false;
  return clip;
}

// The clip's file, written once.
const std::string& ClipPath() {
  static TempDir dir;
  static const std::string path = [] {
    const std::string p = (dir.Path() / "bench.bik").string();
    std::string error;
    if (!CDemoClipWriter::Write(p, BenchClip(), &error)) std::abort();
    return p;
  }();
  return path;
}

std::string ClipBytes() {
  std::ifstream in(ClipPath(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int CodeOf(const std::uint32_t* bgra, int pitchPixels) {
  return ReadFrameCode(BenchClip(), [&](int x, int y) { return bgra[std::size_t(y) * pitchPixels + x]; });
}

void Decode(benchmark::State& state, bool convert) {
  const std::string bytes = ClipBytes();
  CVideoDecoder video;
  std::string error;
  if (!video.Open(bytes.data(), bytes.size(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::uint32_t> picture(640 * 480);
  unsigned frame = 0;
  for (auto _ : state) {
    frame = (frame + 1) % FRAMES;
    if (!video.DecodeFrame(frame, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (convert) video.CopyBGRA(picture.data(), 640 * 4, 480);
  }
  video.CopyBGRA(picture.data(), 640 * 4, 480);
  if (CodeOf(picture.data(), 640) != static_cast<int>(frame)) state.SkipWithError("wrong picture");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VideoDecodeOnly(benchmark::State& state) { Decode(state, false); }
void BM_VideoDecodeConvert(benchmark::State& state) { Decode(state, true); }

void BM_VideoDecodeConvertUpload(benchmark::State& state) {
  if (!PlatformInit()) {
    state.SkipWithError("no platform");
    return;
  }
  WNDCLASSEX wc{0, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); }, 0, 0,
                "CorvanexVideoBench"};
  RegisterClassEx(&wc);
  HWND window = CreateWindowEx(0, "CorvanexVideoBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = WindowedTestParameters(window, 640, 480);
  IDirect3DDevice9* device = nullptr;
  if (window == nullptr || d3d == nullptr ||
      FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &device)))
    std::abort();
  try {
    NBinkFile::CBinkFile video;
    video.Init(device);
    video.OpenFile(ClipPath(), 0);
    if (!video.IsOpen() || video.GetTexture() == nullptr || video.GetFrameCount() != FRAMES)
      throw std::runtime_error("the clip did not open on the device");
    for (auto _ : state) {
      video.NextFrame();
      if (video.GetCurrentFrame() >= FRAMES) video.GotoFrame(0);
      video.DecodeFrame();
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(video.GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || locked.pBits == nullptr)
      throw std::runtime_error("the video texture cannot be locked");
    const int code = CodeOf(static_cast<const std::uint32_t*>(locked.pBits), locked.Pitch / 4);
    video.GetTexture()->UnlockRect(0);
    if (code != static_cast<int>(video.GetCurrentFrame())) state.SkipWithError("wrong picture");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  UnregisterClass("CorvanexVideoBench");
  PlatformShutdown();
}

}  // namespace

BENCHMARK(BM_VideoDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoDecodeConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoDecodeConvertUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
