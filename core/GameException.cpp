#include "core/GameException.h"

#include <cstdio>
#include <cstring>

#include "core/CutQuotedValues.h"

namespace {

// The file name as the compiler gave it, without the part that leads to the source tree.
const char* TreeRelative(const char* file) {
  for (const char* root : {CORVANEX_SOURCE_ROOT, CORVANEX_SOURCE_FROM_BUILD}) {
    const std::size_t length = std::strlen(root);
    if (length > 1 && std::strncmp(file, root, length) == 0) return file + length;
  }
  return file;
}

}  // namespace

CGameException::CGameException(const std::string& message, const char* file, int line)
    : std::string(CutQuotedValues(message)) {
  if (file == nullptr) return;
  char addition[512];
  std::snprintf(addition, sizeof addition, "\n---in file - '%s'\n---line = %d", TreeRelative(file), line);
  append(addition);
}
