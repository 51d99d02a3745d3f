// The world editor's window at 800 x 600 offscreen: the editor dialog with its 156
// controls, the rows and panels of groups 1 to 11 shown at once and the group choice's
// drop-down open, drawn over a cleared frame, against the cleared frame alone. Reported:
// the frame time and its share of the plain frame ("share"). The run checks its work:
// every frame's device calls must succeed, the open drop-down and the "Reparse" button must
// change the pixels from the cleared colour, and the last frame must equal the first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/DialogFrameBench.h"
#include "editor/EditorDialog.h"
#include "gui/DXUTDialogResourceManager.h"

namespace {

constexpr std::uint32_t CLEAR = 0xFF182030u;

void BM_EditorWindowFrame(benchmark::State& state) {
  CBenchDevice device(nDialogBench::DialogFiles(), nDialogBench::WIDTH, nDialogBench::HEIGHT);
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
    nDialogBench::MeasureFrames(state, dialog.get(), CLEAR, [](const CBackBufferPixels& first) -> const char* {
      // The drop-down hangs below the group combo (57, 220, 328 x 30 under the caption of 30);
      // "Reparse" lies at (755, 10, 70 x 22).
      return first.At(150, 300) == CLEAR || first.At(790, 51) == CLEAR
                 ? "the window drew nothing where its drop-down and Reparse button lie"
                 : nullptr;
    });
    dialog.reset();
  }
}

}  // namespace

BENCHMARK(BM_EditorWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
