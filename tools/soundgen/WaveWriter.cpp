/*
 * Builds a complete WAVE image in memory, header fields and samples alike going through Put, and
 * writes it to disk in one call.
 */
#include "tools/soundgen/WaveWriter.h"

#include <fstream>

namespace nSoundGen {

namespace {

// Lowest byte first, as RIFF requires on any host: 44100 in 2 bytes becomes 44 AC in hex.
void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i) & 0xFF));
}

}  // namespace

std::string WaveBytes(int channels, int rate, const std::vector<std::int16_t>& samples) {
  const std::uint32_t align = std::uint32_t(channels) * 2;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size counts what follows this field: 36 bytes of headers plus the samples, 8 less
  // than the whole file.
  Put(out, 4 + 8 + 16 + 8 + dataBytes, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, std::uint32_t(channels), 2);
  Put(out, std::uint32_t(rate), 4);
  // Bytes per second: 44100 Hz stereo gives 176400.
  Put(out, std::uint32_t(rate) * align, 4);
  Put(out, align, 2);
  Put(out, 16, 2);
  out += "data";
  Put(out, dataBytes, 4);
  for (std::int16_t s : samples) Put(out, std::uint16_t(s), 2);
  return out;
}

bool WriteWave(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples) {
  const std::string bytes = WaveBytes(channels, rate, samples);
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace nSoundGen
