#include "platform/FirstFrameExit.h"

#include <cstdlib>
#include <cstring>

#include "platform/ProcessStartClock.h"

bool IsFirstFrameExitValue(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

void NoteFramePresented() {
  // Read once: the variable belongs to the process's start.
  static const bool exitAtFirstFrame = IsFirstFrameExitValue(std::getenv(FIRST_FRAME_EXIT_VARIABLE));
  if (!exitAtFirstFrame) return;
  PrintFirstFrameLine();
  // Nothing has been played yet that could be lost: the process ends here.
  std::_Exit(0);
}
