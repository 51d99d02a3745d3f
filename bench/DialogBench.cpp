// The world editor's dialog kit at 800 x 600 offscreen: a dialog of 156 controls in the
// editor's mix (80 statics, 40 edit boxes, 15 combo boxes, 12 buttons, 8 radio buttons, one
// list box) with one drop-down open, drawn over a cleared frame, against the cleared frame
// alone. Reported: the frame time and its share of the plain frame ("share"). The run checks
// its work: every frame's device calls must succeed, the dialog must change the pixels of an
// open drop-down and of a button from the cleared colour, and the last frame must equal the
// first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr std::uint32_t CLEAR = 0xFF101820u;

std::string Generated(const char* name) {
  std::ifstream in(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

NSFileSystem::CArchiveWriter DialogFiles() {
  NSFileSystem::CArchiveWriter writer(1);
  writer.AddData("editorskin.tga", Generated("EditorSkin.tga"));
  writer.AddData("feditor.dds", Generated("fEditor.dds"));
  writer.AddData("feditor.dat", Generated("fEditor.dat"));
  return writer;
}

// The controls on a grid of 8 columns of 100 pixels and rows of 24, in the editor's mix.
std::unique_ptr<CDXUTDialog> MakeDialog(CDXUTDialogResourceManager* manager) {
  auto dialog = std::make_unique<CDXUTDialog>(manager);
  dialog->SetBackgroundColors(0x0000F000u);  // the editor's: see-through
  dialog->SetLocation(0, 0);
  dialog->SetSize(WIDTH, 500);
  dialog->EnableCaption(true);
  dialog->SetCaptionText("Editor");
  dialog->SetCaptionHeight(30);
  int cell = 0;
  const auto place = [&cell](int& x, int& y) {
    x = 2 + (cell % 8) * 100;
    y = 2 + (cell / 8) * 24;
    ++cell;
  };
  int x = 0, y = 0, id = 307;
  CDXUTComboBox* open = nullptr;
  for (int i = 0; i < 15; ++i) {
    place(x, y);
    CDXUTComboBox* combo = dialog->AddComboBox(id++, x, y, 96, 22);
    combo->SetDropHeight(100);
    combo->GetElement(0)->m_FontColor.Init(0xFF000000u);
    for (const char* item : {"Objects01.ef", "Creature.ef", "Trees", "Houses", "Water.ef", "Sky.ef", "Gizmo"})
      combo->AddItem(item, nullptr);
    if (open == nullptr) open = combo;
  }
  for (int i = 0; i < 12; ++i) {
    place(x, y);
    dialog->AddButton(id++, "Add", x, y, 96, 22)->GetElement(0)->m_FontColor.Init(0xFFFFFF00u);
  }
  for (int i = 0; i < 8; ++i) {
    place(x, y);
    dialog->AddRadioButton(id++, static_cast<UINT>(i / 3), i % 2 == 0 ? "LOCAL" : "WORLD", x, y, 96, 22, i % 3 == 0);
  }
  for (int i = 0; i < 40; ++i) {
    place(x, y);
    CDXUTEditBox* edit = dialog->AddEditBox(id++, std::to_string(100 + i * 7) + ".25", x, y, 96, 22);
    edit->SetBorderWidth(2);
    edit->SetTextColor(0x80FFFFFFu);
  }
  for (int i = 0; i < 80; ++i) {
    place(x, y);
    dialog->AddStatic(id++, i % 2 == 0 ? "Pos" : "\xC3\xEE\xF0\xEE\xE4", x, y, 96, 22);  // "Город"
  }
  CDXUTListBox* list = dialog->AddListBox(id++, 300, 400, 300, 90);
  for (int i = 0; i < 8; ++i) list->AddItem("Unit, Walk, 0.50", nullptr);
  open->SetOpened(true);
  return dialog;
}

bool Frame(CDXUTDialog* dialog) {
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

// Median-free plain frame time: the mean of a run of cleared frames, in seconds.
double PlainFrameSeconds() {
  constexpr int FRAMES = 60;
  for (int i = 0; i < 5; ++i) Frame(nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < FRAMES; ++i) Frame(nullptr);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / FRAMES;
}

void BM_EditorDialogFrame(benchmark::State& state) {
  CBenchDevice device(DialogFiles(), WIDTH, HEIGHT);
  {
    CDXUTDialogResourceManager manager;
    if (FAILED(manager.OnCreateDevice(g_pD3DDevice))) return state.SkipWithError("the dialog kit found no device");
    std::unique_ptr<CDXUTDialog> dialog = MakeDialog(&manager);
    if (dialog->GetControls().size() != 156) return state.SkipWithError("the dialog does not hold 156 controls");
    const double plain = PlainFrameSeconds();

    if (!Frame(dialog.get())) return state.SkipWithError("a device call of the first frame failed");
    const CBackBufferPixels first = ReadBackBuffer(g_pD3DDevice);
    // The open drop-down lies below the first combo box (2, 32 + 24 on the screen).
    if (first.m_Data.empty() || first.At(40, 80) == CLEAR || first.At(250, 40) == CLEAR)
      return state.SkipWithError("the dialog drew nothing where its drop-down and buttons lie");
    int failed = 0;
    double spent = 0.0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!Frame(dialog.get())) ++failed;
      spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (failed > 0) return state.SkipWithError((std::to_string(failed) + " frames had failed device calls").c_str());
    const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
    if (PixelChecksum(last) != PixelChecksum(first)) return state.SkipWithError("the last frame differs from the first");
    const double frame = spent / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000.0;
    state.counters["plain_ms"] = plain * 1000.0;
    state.counters["share"] = plain > 0.0 ? frame / plain : 0.0;
    state.counters["checksum"] = static_cast<double>(PixelChecksum(first) & 0xFFFFFFFFu);
    dialog.reset();
  }
}

}  // namespace

BENCHMARK(BM_EditorDialogFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
