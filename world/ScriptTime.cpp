#include "world/ScriptTime.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t BUFFER_SIZE = 256;
constexpr float MS_PER_FRAME = 33.33333206f;

// The leading integer of the field (optional sign), clamped to the int range.
int FieldValue(const char* field) {
  const long value = std::strtol(field, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

float ParseScriptTime(const char* text) {
  if (text == nullptr) return 0.0f;
  char buffer[BUFFER_SIZE] = {};
  // strnlen stops at the end of the text: never read beyond it.
  const std::size_t length = strnlen(text, BUFFER_SIZE - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';

  int fields[3] = {0, 0, 0};
  int count = 0;
  char* rest = nullptr;
  for (char* field = strtok_r(buffer, " :", &rest); field != nullptr && count < 3;
       field = strtok_r(nullptr, " :", &rest)) {
    fields[count++] = FieldValue(field);
  }
  const float minutes = static_cast<float>(fields[0]);
  const float seconds = static_cast<float>(fields[1]);
  const float frames = static_cast<float>(fields[2]);
  return frames * MS_PER_FRAME + seconds * 1000.0f + minutes * 60.0f * 1000.0f;
}
