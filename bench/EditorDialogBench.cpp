// The world editor's window at 800 x 600 offscreen: the editor dialog with its 156
// controls, the rows and panels of groups 1 to 11 shown at once and the group choice's
// drop-down open, drawn over a cleared frame, against the cleared frame alone. Reported:
// the frame time and its share of the plain frame ("share"). The run checks its work:
// every frame's device calls must succeed, the open drop-down and the "Reparse" button must
// change the pixels from the cleared colour, and the last frame must equal the first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "editor/EditorDialog.h"
#include "gui/DXUTDialogResourceManager.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr std::uint32_t CLEAR = 0xFF182030u;

std::string GeneratedFile(const char* name) {
  std::ifstream in(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

NSFileSystem::CArchiveWriter EditorWindowFiles() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("editorskin.tga", GeneratedFile("EditorSkin.tga"));
  writer.AddData("feditor.dds", GeneratedFile("fEditor.dds"));
  writer.AddData("feditor.dat", GeneratedFile("fEditor.dat"));
  return writer;
}

bool DrawFrame(EditorDialog* dialog) {
  bool ok = SUCCEEDED(g_pD3DDevice->BeginScene());
  ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0)) && ok;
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

double PlainFrameSeconds() {
  constexpr int FRAMES = 60;
  for (int i = 0; i < 5; ++i) DrawFrame(nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < FRAMES; ++i) DrawFrame(nullptr);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / FRAMES;
}

void BM_EditorWindowFrame(benchmark::State& state) {
  CBenchDevice device(EditorWindowFiles(), WIDTH, HEIGHT);
  {
    CDXUTDialogResourceManager manager;
    if (FAILED(manager.OnCreateDevice(g_pD3DDevice))) return state.SkipWithError("the dialog kit found no device");
    auto dialog = std::make_unique<EditorDialog>();
    if (dialog->GetControls().size() != EditorDialog::CONTROL_COUNT)
      return state.SkipWithError("the editor window does not hold 156 controls");
    dialog->ShowGroups(11, true);
    CDXUTComboBox* groups = dialog->GetComboBox(438);
    groups->SetOpened(true);
    if (!groups->IsOpened()) return state.SkipWithError("the group choice did not open");
    const double plain = PlainFrameSeconds();

    if (!DrawFrame(dialog.get())) return state.SkipWithError("a device call of the first frame failed");
    const CBackBufferPixels first = ReadBackBuffer(g_pD3DDevice);
    // The drop-down hangs below the group combo (57, 220, 328 x 30 under the caption of 30);
    // "Reparse" lies at (755, 10, 70 x 22).
    if (first.m_Data.empty() || first.At(150, 300) == CLEAR || first.At(790, 51) == CLEAR)
      return state.SkipWithError("the window drew nothing where its drop-down and Reparse button lie");
    int failed = 0;
    double spent = 0.0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!DrawFrame(dialog.get())) ++failed;
      spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (failed > 0) return state.SkipWithError((std::to_string(failed) + " frames had failed device calls").c_str());
    const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
    if (PixelChecksum(last) != PixelChecksum(first)) return state.SkipWithError("the last frame differs from the first");
    const double frame = spent / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000.0;
    state.counters["plain_ms"] = plain * 1000.0;
    state.counters["share"] = plain > 0.0 ? frame / plain : 0.0;
    dialog.reset();
  }
}

}  // namespace

BENCHMARK(BM_EditorWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
