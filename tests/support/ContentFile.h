#pragma once
// A file of the demo content's sources (content/ in the source tree), read whole; empty when
// it is missing.
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

inline std::string ContentFile(const std::string& name) {
  return ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / name);
}
