#include "core/FatalErrorBoxText.h"

#include "core/ErrorLog.h"
#include "platform/BoxText.h"

std::string FatalErrorBoxText(std::string_view message) {
  return FitTextToBox(message, "... (the whole message is in " + GetErrorLogName() + ")");
}
