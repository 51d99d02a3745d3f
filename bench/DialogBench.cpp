// The world editor's dialog kit at 800 x 600 offscreen: a dialog of 156 controls in the
// editor's mix (80 statics, 40 edit boxes, 15 combo boxes, 12 buttons, 8 radio buttons, one
// list box) with one drop-down open, drawn over a cleared frame, against the cleared frame
// alone. Reported: the frame time and its share of the plain frame ("share"). The run checks
// its work: every frame's device calls must succeed, the dialog must change the pixels of an
// open drop-down and of a button from the cleared colour, and the last frame must equal the
// first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bench/DialogFrameBench.h"
#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"

namespace {

using nDialogBench::HEIGHT;
using nDialogBench::WIDTH;
constexpr std::uint32_t CLEAR = 0xFF101820u;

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

void BM_EditorDialogFrame(benchmark::State& state) {
  CBenchDevice device(nDialogBench::DialogFiles(), WIDTH, HEIGHT);
  {
    CDXUTDialogResourceManager manager;
    if (FAILED(manager.OnCreateDevice(g_pD3DDevice))) return state.SkipWithError("the dialog kit found no device");
    std::unique_ptr<CDXUTDialog> dialog = MakeDialog(&manager);
    if (dialog->GetControls().size() != 156) return state.SkipWithError("the dialog does not hold 156 controls");
    const std::optional<std::uint64_t> checksum =
        nDialogBench::MeasureFrames(state, dialog.get(), CLEAR, [](const CBackBufferPixels& first) -> const char* {
          // The open drop-down lies below the first combo box (2, 32 + 24 on the screen).
          return first.At(40, 80) == CLEAR || first.At(250, 40) == CLEAR
                     ? "the dialog drew nothing where its drop-down and buttons lie"
                     : nullptr;
        });
    if (checksum) state.counters["checksum"] = static_cast<double>(*checksum & 0xFFFFFFFFu);
    dialog.reset();
  }
}

}  // namespace

BENCHMARK(BM_EditorDialogFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
