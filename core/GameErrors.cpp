#include "core/GameErrors.h"

#include <cstring>

#include "platform/StructuredException.h"

namespace {

ULONG_PTR NewNameString(const char* text) {
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return reinterpret_cast<ULONG_PTR>(copy);
}

}  // namespace

void RaiseFileNotFound(const char* fileName) {
  const ULONG_PTR argument = NewNameString(fileName != nullptr ? fileName : "");
  RaiseException(EXCEPTION_GAME_FILE_NOT_FOUND, 0, 1, &argument);
}

void CheckD3DResult(HRESULT result, const char* /*file*/, int /*line*/) {
  if (result >= 0) return;
  if (result == E_OUTOFMEMORY || result == D3DERR_OUTOFVIDEOMEMORY) {
    const ULONG_PTR argument = NewNameString(DXGetErrorString9(result));
    RaiseException(EXCEPTION_GAME_OUT_OF_VIDEO_MEMORY, 0, 1, &argument);
  } else if (static_cast<DWORD>(result) == EXCEPTION_GAME_IGNORABLE) {
    RaiseException(EXCEPTION_GAME_IGNORABLE, 0, 0, nullptr);
  }
}
