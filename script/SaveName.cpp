#include "script/SaveName.h"

#include "core/GameException.h"

namespace nScript {

bool IsValidSaveName(const std::string& name) {
  if (name.empty() || name.size() > MAX_SAVE_NAME_LENGTH) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
    if (!allowed) return false;
  }
  return true;
}

void CheckSaveName(const std::string& name) {
  if (!IsValidSaveName(name)) {
    THROW_GAME_EXCEPTION("Недопустимое имя сохранения '" + name +
                         "': разрешены только латинские буквы, цифры, '_' и '-'");
  }
}

}  // namespace nScript
