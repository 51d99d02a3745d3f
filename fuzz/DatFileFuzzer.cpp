// Fuzzes the keyword text reader: the input is written as a file on the disk (the reader
// reads only from there), and every keyword of both groups, and one of a group that does
// not exist, is requested from it with a fresh reader. A request either gives sets of the
// keyword's shape, at most 300 of them, or raises CGameException; nothing else. The input
// is also read as one number.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "script/DatFile.h"

namespace {

struct ST_REQUEST {
  const char* m_szKeyword;
  int m_nGroup;
  std::size_t m_nWords;
  std::size_t m_nNumbers;
};

const ST_REQUEST REQUESTS[] = {
    {"fullscreen", 0, 0, 1},    {"Resolution", 0, 0, 2}, {"texturequality", 0, 0, 1}, {"CameraForward", 1, 1, 0},
    {"cameraback", 1, 1, 0},    {"cameraleft", 1, 1, 0}, {"cameraright", 1, 1, 0},    {"cameraup", 1, 1, 0},
    {"cameradown", 1, 1, 0},    {"gamepause", 1, 1, 0},  {"cameratoggle", 1, 1, 0},   {"fullscreen", 2, 0, 1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CFuzzEnv env("dat_file");
  if (size > 1 << 20) return 0;
  const std::string path = env.Put("input.cfg", data, size);
  KillSingleton<CDatFile>();  // the cache would keep the previous input under this name
  CDatFile* reader = CSingleton<CDatFile>::Instance();
  for (const ST_REQUEST& request : REQUESTS) {
    ST_DAT_VALUE_SET* sets = nullptr;
    int count = -1;
    try {
      if (!reader->ReadKeywords(path, request.m_szKeyword, &sets, &count, request.m_nGroup)) std::abort();
    } catch (const CGameException&) {
      continue;
    }
    if (request.m_nGroup > 1 || sets == nullptr || count < 0 || count > CDatFile::MAX_VALUE_SETS) std::abort();
    for (int i = 0; i < count; ++i) {
      if (sets[i].m_Words.size() != request.m_nWords || sets[i].m_Numbers.size() != request.m_nNumbers) std::abort();
    }
  }
  float value = 0.0f;
  CDatFile::ParseNumber(std::string(reinterpret_cast<const char*>(data), size), &value);
  return 0;
}
