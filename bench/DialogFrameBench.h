#pragma once
// What the dialog kit's benchmarks share: the editor's skin and font from the build's
// generated content, the frame (clear, the dialog, present, then a one-pixel read that waits
// for the drawing), the plain frame's time for the ratio, and the timed run that checks its
// work.
//
// A benchmark makes a CBenchDevice of DialogFiles() at WIDTH x HEIGHT, its resource manager
// and its dialog, then hands the dialog to MeasureFrames().
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "gui/DXUTDialog.h"
#include "render/Camera.h"
#include "render/RenderObject.h"

namespace nDialogBench {

constexpr int WIDTH = 800, HEIGHT = 600;

inline std::string GeneratedFile(const char* name) {
  std::ifstream in(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The editor's skin and its font, under the names the dialog kit loads.
inline NSFileSystem::CArchiveWriter DialogFiles() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("editorskin.tga", GeneratedFile("EditorSkin.tga"));
  writer.AddData("feditor.dds", GeneratedFile("fEditor.dds"));
  writer.AddData("feditor.dat", GeneratedFile("fEditor.dat"));
  return writer;
}

// One frame cleared to clear, with the dialog over it when there is one. False when a device
// call failed.
inline bool Frame(CDXUTDialog* dialog, std::uint32_t clear) {
  bool ok = SUCCEEDED(g_pD3DDevice->BeginScene());
  ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0)) && ok;
  if (dialog != nullptr) {
    CRenderObject::s_pCamera->ResetMode();
    dialog->Update(16.0f);
    dialog->Render();
  }
  ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
  ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
  std::uint32_t pixel = 0;
  return ReadPixelAt(g_pD3DDevice, 0, 0, &pixel) && ok;
}

// The plain frame's time: the mean of a run of cleared frames, in seconds.
inline double PlainFrameSeconds(std::uint32_t clear) {
  constexpr int FRAMES = 60;
  for (int i = 0; i < 5; ++i) Frame(nullptr, clear);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < FRAMES; ++i) Frame(nullptr, clear);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / FRAMES;
}

// Times the plain frame, draws the dialog's first frame and asks firstFrameError about its
// pixels (null when they are right), then times the state's frames of the dialog. Reported:
// frame_ms, plain_ms and share (the frame's time over the plain one's). The run fails (the
// error set on state, nullopt returned) when a device call failed, the first frame's pixels
// are wrong or the last frame differs from the first; otherwise it gives the first frame's
// checksum.
inline std::optional<std::uint64_t> MeasureFrames(
    benchmark::State& state, CDXUTDialog* dialog, std::uint32_t clear,
    const std::function<const char*(const CBackBufferPixels&)>& firstFrameError) {
  const double plain = PlainFrameSeconds(clear);
  if (!Frame(dialog, clear)) {
    state.SkipWithError("a device call of the first frame failed");
    return std::nullopt;
  }
  const CBackBufferPixels first = ReadBackBuffer(g_pD3DDevice);
  if (const char* error = first.m_Data.empty() ? "the first frame could not be read" : firstFrameError(first)) {
    state.SkipWithError(error);
    return std::nullopt;
  }
  int failed = 0;
  double spent = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Frame(dialog, clear)) ++failed;
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (failed > 0) {
    state.SkipWithError((std::to_string(failed) + " frames had failed device calls").c_str());
    return std::nullopt;
  }
  const std::uint64_t checksum = PixelChecksum(first);
  if (PixelChecksum(ReadBackBuffer(g_pD3DDevice)) != checksum) {
    state.SkipWithError("the last frame differs from the first");
    return std::nullopt;
  }
  const double frame = spent / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = frame * 1000.0;
  state.counters["plain_ms"] = plain * 1000.0;
  state.counters["share"] = plain > 0.0 ? frame / plain : 0.0;
  return checksum;
}

}  // namespace nDialogBench
