// Writes the wave reader's fuzz seeds: small valid RIFF/WAVE files of every format the
// reader accepts, with the chunk layouts real files have (extra chunks, odd sizes,
// data before the format).
//   fuzz_wave_seeds OUTDIR  ->  OUTDIR/*.wav
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Low byte first, as RIFF stores its numbers; bits above the sixteenth are dropped.
std::string U16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// The size field counts the body alone. An odd body gets a zero byte after it, uncounted, so that
// the next chunk starts at an even offset: "INFOabc" claims 7 bytes but takes 8.
std::string Chunk(const std::string& id, const std::string& body) {
  return id + U32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string Fmt(unsigned channels, std::uint32_t rate, unsigned bits) {
  // Bytes in one sample frame across all channels: 2 channels of 16 bits give 4, so 44100 Hz means
  // 176400 bytes a second.
  const unsigned align = channels * bits / 8;
  return Chunk("fmt ", U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
}

std::string Data(std::size_t bytes) {
  std::string data(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 13 + 5);
  return Chunk("data", data);
}

// The size leaves out "RIFF" and itself but counts "WAVE", hence the 4: mono16.wav claims 4 + 24 +
// 72 = 100 and is 108 bytes long.
std::string Riff(const std::string& chunks) {
  return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_wave_seeds OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  Write(out / "mono16.wav", Riff(Fmt(1, 22050, 16) + Data(64)));
  // 33 bytes end in half a 2-byte frame, then the pad byte.
  Write(out / "stereo8.wav", Riff(Fmt(2, 11025, 8) + Data(33)));
  Write(out / "list-first.wav", Riff(Chunk("LIST", "INFOabc") + Fmt(2, 44100, 16) + Data(16)));
  Write(out / "data-first.wav", Riff(Data(8) + Fmt(1, 8000, 8)));
  Write(out / "empty-data.wav", Riff(Fmt(1, 44100, 16) + Data(0)));
  return 0;
}
