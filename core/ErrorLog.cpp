#include "core/ErrorLog.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "core/CutQuotedValues.h"
#include "core/SafeFile.h"
#include "platform/ControlCharacters.h"

std::string GetErrorLogName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[128];
  std::snprintf(name, sizeof name, "__Corvanex__ERRORS__%u_%u_%u.log", static_cast<unsigned>(local.tm_mday),
                static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_year + 1900));
  return name;
}

void WriteErrorLog(const std::string& message) {
  const int fd = OpenRegularFileToAppend(GetErrorLogName());
  if (fd < 0) return;
  WriteAllBytes(fd, ShowControlCharacters(CutQuotedValues(message)));
  ::close(fd);
}
