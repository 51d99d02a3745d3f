#pragma once
// Writes 16-bit PCM samples as a RIFF/WAVE file.
#include <cstdint>
#include <string>
#include <vector>

namespace nSoundGen {

// The file's bytes: "RIFF" / "WAVE", a 16-byte "fmt " chunk and the "data" chunk.
std::string WaveBytes(int channels, int rate, const std::vector<std::int16_t>& samples);
// false when the file could not be written.
bool WriteWave(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples);

}  // namespace nSoundGen
