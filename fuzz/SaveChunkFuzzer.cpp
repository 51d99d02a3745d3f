// Fuzzes the reader of compiled chunks (saved games and this build's own layout): a chunk is
// either refused with a reason or taken apart; what is taken apart writes back (in the
// canonical form: booleans as 0 or 1, names always present), reads again and writes the same
// bytes; and the check of a save's code runs on it without reading outside the function.
// The input's words also go to that check as the code of a function, so that it meets any
// stream of instructions (long lists' data words, skips, returns anywhere).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/SaveChunk.h"
#include "script/SaveChunkCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  for (const nScript::ST_CHUNK_LAYOUT& layout : {nScript::SAVE_CHUNK_LAYOUT, nScript::HostChunkLayout()}) {
    nScript::ST_CHUNK_FUNCTION function;
    std::string error;
    if (!nScript::ReadChunk(data, size, layout, &function, &error)) {
      if (error.empty()) std::abort();  // every refusal gives its reason
      continue;
    }
    std::string written;
    if (!nScript::WriteChunk(function, layout, &written, &error)) std::abort();
    nScript::ST_CHUNK_FUNCTION again;
    std::string rewritten;
    if (!nScript::ReadChunk(written, layout, &again, &error)) std::abort();
    if (!nScript::WriteChunk(again, layout, &rewritten, &error) || rewritten != written) std::abort();
    nScript::CheckSaveCode(function, &error);
  }
  nScript::ST_CHUNK_FUNCTION words;
  words.maxStackSize = 8;
  words.constants.push_back({nScript::CC_STRING, false, 0.0, "Serialize"});
  words.constants.push_back({nScript::CC_NUMBER, false, 1.0, {}});
  words.constants.push_back({nScript::CC_BOOLEAN, true, 0.0, {}});
  words.code.resize(size / 4);
  if (!words.code.empty()) std::memcpy(words.code.data(), data, words.code.size() * 4);
  std::string error;
  if (!nScript::CheckSaveCode(words, &error) && error.empty()) std::abort();  // a refusal gives its reason
  return 0;
}
