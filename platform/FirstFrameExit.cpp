#include "platform/FirstFrameExit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OutsideValue.h"
#include "platform/ProcessStartClock.h"

bool IsFirstFrameExitValue(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

std::string FirstFrameExitValueNotice(const char* value) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, "0") == 0 || IsFirstFrameExitValue(value)) return {};
  return std::string(FIRST_FRAME_EXIT_VARIABLE) + "=" + QuoteOutsideValue(value) +
         " is not understood (\"1\" ends the game at its first frame); the game runs as usual.\n";
}

void NoteFramePresented() {
  // Read once: the variable belongs to the process's start.
  static const bool exitAtFirstFrame = IsFirstFrameExitValue(std::getenv(FIRST_FRAME_EXIT_VARIABLE));
  if (!exitAtFirstFrame) return;
  PrintFirstFrameLine();
  // Nothing has been played yet that could be lost: the process ends here.
  std::_Exit(0);
}
