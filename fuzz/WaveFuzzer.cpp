// Fuzzes the RIFF/WAVE reader of positional sounds: a file that does not hold what its
// chunk sizes claim must end in CGameException, and no size may read outside the bytes.
// Accepted files are read to the end in steps and read again after a reset.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/GameException.h"
#include "sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that any read beyond it is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  NSound::WaveFile wave;
  try {
    wave.OpenImage("fuzz.wav", bytes.data(), bytes.size());
  } catch (const CGameException&) {
    return 0;
  }
  if (!NSound::WaveFile::IsPlayable(wave.GetFormat())) std::abort();
  std::vector<std::uint8_t> chunk(4097);
  for (int pass = 0; pass < 2; ++pass) {
    std::uint64_t total = 0;
    std::uint32_t read = 0;
    std::uint32_t want = 1;
    do {  // reads of changing sizes until a read finds nothing left
      wave.Read(chunk.data(), want, &read);
      if (read > want) std::abort();
      total += read;
      want = want * 3 % 4096 + 1;
    } while (read != 0);
    if (total != wave.GetDataSize()) std::abort();
    wave.ResetFile();
  }
  return 0;
}
