// The RIFF/WAVE reader: the format and data of good files (read whole or in steps, from
// memory or the game's archives) and a table of hostile files, each refused with an error
// that names the file and the step that failed.
#include "sound/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/GameException.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

using NSound::WaveFile;

// Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12. The braces build the string from
// two characters, so a zero byte is kept and does not end it.
std::string U16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// The size is given apart from the body so that a test can state a false one. Padding follows the
// real body: "abc" gets one zero byte, which the chunk size does not count.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
  return id + U32(size) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}
std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// An align of 0 means work it out: 2 channels of 16 bits give 4 bytes, and 44100 frames a second
// give 176400 bytes a second. Any other value is written as it is, to make a wrong header. The
// result is 16 bytes, without the extra-size field.
std::string Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, unsigned align = 0) {
  if (align == 0) align = channels * bits / 8;
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

// The bytes run 3, 10, 17 and so on, and repeat only after 256, so data read from a slightly wrong
// place does not match.
std::string Samples(std::size_t bytes) {
  std::string data(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 7 + 3);
  return data;
}

std::string Riff(const std::string& chunks, std::uint32_t size) { return "RIFF" + U32(size) + "WAVE" + chunks; }
// The RIFF size counts the four bytes of "WAVE" and the chunks, but not the 8-byte header before
// them.
std::string Riff(const std::string& chunks) { return Riff(chunks, static_cast<std::uint32_t>(4 + chunks.size())); }

std::string GoodFile() { return Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16)) + Chunk("data", Samples(1000))); }

void OpenBytes(WaveFile& wave, const std::string& name, const std::string& bytes) {
  wave.OpenImage(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Returns the text of the error, or "opened" if there was none. That word contains none of the
// steps the table looks for, so a file wrongly accepted fails there with a clear message. A
// refused file must also leave the reader closed.
std::string ErrorOfInWaveFile(const std::string& bytes) {
  WaveFile wave;
  try {
    OpenBytes(wave, "hostile.wav", bytes);
  } catch (const CGameException& e) {
    EXPECT_FALSE(wave.IsOpen());
    return e;
  }
  return "opened";
}

TEST(WaveFile, ReadsFormatAndDataInSteps) {
  // A list chunk of odd size (padded) before the format, the data chunk last.
  const std::string bytes =
      Riff(Chunk("LIST", "abc") + Chunk("fmt ", Fmt(1, 2, 44100, 16)) + Chunk("data", Samples(1000)));
  WaveFile wave;
  OpenBytes(wave, "music.wav", bytes);
  const NSound::ST_WAVE_FORMAT& f = wave.GetFormat();
  EXPECT_EQ(f.wFormatTag, 1);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 44100u);
  EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.wBitsPerSample, 16);
  // The 16-byte format chunk has no extra-size field, so the reader has to supply this 0 itself.
  EXPECT_EQ(f.cbSize, 0);
  EXPECT_EQ(wave.GetDataSize(), 1000u);

  const std::string expected = Samples(1000);
  // The buffer is larger than the data and filled with 0xEE, so a read that writes past the 1000
  // bytes changes the byte at index 1000, which is checked below.
  std::vector<std::uint8_t> got(1200, 0xEE);
  std::uint32_t read = 0;
  wave.Read(got.data(), 300, &read);
  EXPECT_EQ(read, 300u);
  wave.Read(got.data() + 300, 900, &read);  // more than is left: only what is left
  EXPECT_EQ(read, 700u);
  EXPECT_EQ(std::string(got.begin(), got.begin() + 1000), expected);
  EXPECT_EQ(got[1000], 0xEE);
  wave.Read(got.data(), 10, &read);  // at the end
  EXPECT_EQ(read, 0u);
  // Goes back to the first byte of the data, not of the file: the four bytes read next must be the
  // first samples, although the LIST and format chunks come before them.
  wave.ResetFile();
  EXPECT_EQ(wave.GetDataLeft(), 1000u);
  wave.Read(got.data(), 4, &read);
  EXPECT_EQ(std::string(got.begin(), got.begin() + 4), expected.substr(0, 4));
}

TEST(WaveFile, DataBeforeFormatAndOverlongRiffSizeStillRead) {
  WaveFile wave;
  // Data first; then a RIFF size beyond the file, bounded by what is there.
  const std::string chunks = Chunk("data", Samples(10)) + Chunk("fmt ", Fmt(1, 1, 8000, 8));
  // The stated size is nearly 4 GB for a file of a few dozen bytes. Only the end of the real bytes
  // can stop the search for chunks, and the format has to be found although it comes after the
  // data.
  OpenBytes(wave, "a.wav", Riff(chunks, 0xFFFFFFF0u));
  EXPECT_EQ(wave.GetFormat().wBitsPerSample, 8);
  EXPECT_EQ(wave.GetDataSize(), 10u);
}

TEST(WaveFile, HostileFilesAreRefusedNamingFileAndStep) {
  // A good format and a good data chunk, so that most rows can spoil just one thing and be refused
  // for that alone.
  const std::string fmt = Chunk("fmt ", Fmt(1, 1, 22050, 16));
  const std::string data = Chunk("data", Samples(100));
  // Sizes are the delicate part. A RIFF size of 4 + 8 + 10 covers "WAVE", the format header and 10
  // of its 16 bytes, so the format is refused although the file holds it whole. A chunk size of
  // 0xFFFFFFF0 added in 32 bits would be a step back of 16 bytes, so the sum must not wrap.
  const struct {
    const char* what;
    std::string bytes;
    // Text that the error must contain, which shows that the file was refused at the expected step
    // and not by some other check.
    const char* step;
  } cases[] = {
      {"empty", "", "mmioDescend"},
      {"shorter than a chunk header", "RIFF\x04", "mmioDescend"},
      {"not RIFF", "RIFX" + GoodFile().substr(4), "mmioFOURCC"},
      {"not WAVE", "RIFF" + U32(4) + "AVI ", "mmioFOURCC"},
      {"no form type", "RIFF" + U32(0), "mmioFOURCC"},
      {"no chunks", Riff(""), "mmioDescend"},
      {"no format", Riff(data), "mmioDescend"},
      {"format too short", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16).substr(0, 14)) + data), "sizeof(PCMWAVEFORMAT)"},
      {"format beyond the file", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16), 100)), "mmioDescend"},
      {"format beyond the RIFF chunk", Riff(fmt + data, 4 + 8 + 10), "mmioDescend"},
      {"non-PCM without extra size", Riff(Chunk("fmt ", Fmt(2, 1, 22050, 4)) + data), "mmioRead"},
      {"extra bytes beyond the format", Riff(Chunk("fmt ", Fmt(2, 1, 22050, 4) + U16(40) + "xx") + data), "mmioRead"},
      {"non-PCM format", Riff(Chunk("fmt ", Fmt(2, 1, 22050, 4) + U16(2) + "xx") + data), "WAVEFORMATEX"},
      {"24-bit samples", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 24)) + data), "WAVEFORMATEX"},
      {"no channels", Riff(Chunk("fmt ", Fmt(1, 0, 22050, 16, 2)) + data), "WAVEFORMATEX"},
      {"three channels", Riff(Chunk("fmt ", Fmt(1, 3, 22050, 16)) + data), "WAVEFORMATEX"},
      {"rate 0", Riff(Chunk("fmt ", Fmt(1, 1, 0, 16)) + data), "WAVEFORMATEX"},
      {"block align wrong", Riff(Chunk("fmt ", Fmt(1, 2, 22050, 16, 2)) + data), "WAVEFORMATEX"},
      {"no data", Riff(fmt), "mmioDescend"},
      {"truncated data", Riff(fmt + Chunk("data", Samples(100), 101)), "mmioDescend"},
      {"data size near 4 GB", Riff(fmt + Chunk("data", Samples(100), 0xFFFFFFFFu)), "mmioDescend"},
      {"huge chunk before data", Riff(fmt + Chunk("junk", "", 0xFFFFFFF0u) + data), "mmioDescend"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOfInWaveFile(c.bytes);
    EXPECT_NE(error.find(c.step), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("'hostile.wav'"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("DX Error:E_FAIL"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WaveFile, ReadingWithoutFileOrBufferIsRefused) {
  WaveFile wave;
  std::uint8_t byte = 0;
  std::uint32_t read = 0;
  // Both pointers are good here, so the missing file is the only reason to refuse.
  EXPECT_NE(GameExceptionText([&] { wave.Read(&byte, 1, &read); }).find("m_hmmio == NULL"), std::string::npos);
  EXPECT_NE(GameExceptionText([&] { wave.ResetFile(); }).find("CO_E_NOTINITIALIZED"), std::string::npos);
  const std::string bytes = GoodFile();
  OpenBytes(wave, "a.wav", bytes);
  // A file is open by now, so this refusal comes from the null buffer alone.
  const std::string error = GameExceptionText([&] { wave.Read(nullptr, 1, &read); });
  EXPECT_NE(error.find("pBuffer == NULL || pdwSizeRead == NULL"), std::string::npos);
  EXPECT_NE(error.find("E_INVALIDARG"), std::string::npos);
  wave.Close();
  EXPECT_FALSE(wave.IsOpen());
}

TEST(WaveFile, OpensThroughTheGameFilesAndNamesAMissingOne) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("sounds/step.wav", GoodFile()).Build());
  env.Mount();
  WaveFile wave;
  // The archive stores the name in lower case, so this also shows that case does not matter when
  // opening.
  wave.Open("Sounds/Step.wav");
  EXPECT_EQ(wave.GetDataSize(), 1000u);
  EXPECT_EQ(wave.GetFormat().nSamplesPerSec, 22050u);
  std::string error;
  // The inner call catches the exception and returns its text, so the recorder around it ends
  // normally and returns the names reported missing.
  const std::vector<std::string> raised =
      RecordMissingFiles([&] { error = GameExceptionText([&] { wave.Open("missing.wav"); }); });
  EXPECT_NE(error.find("Error opening wave file 'missing.wav'"), std::string::npos) << error;
  EXPECT_EQ(raised, std::vector<std::string>{"missing.wav"});
  // The reader had step.wav open before this. A failed Open must leave it closed and not still
  // reading the earlier file.
  EXPECT_FALSE(wave.IsOpen());
}

}  // namespace

namespace {

// The demo sounds the build synthesizes read back through the reader: playable formats,
// mono for the sounds placed in the world, loops that join without a jump.
TEST(WaveFile, GeneratedDemoSoundsReadBack) {
  const std::filesystem::path folder = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".wav") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream file(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WaveFile wave;
    ASSERT_NO_THROW(OpenBytes(wave, name, bytes));
    const NSound::ST_WAVE_FORMAT& f = wave.GetFormat();
    ASSERT_GT(wave.GetDataSize(), 0u);
    // The data must be a whole number of frames; a stereo 16-bit file, for example, needs a
    // multiple of 4 bytes.
    EXPECT_EQ(wave.GetDataSize() % f.nBlockAlign, 0u);
    ++count;
    const bool placed = name.starts_with("Step_") || name.starts_with("Water_step") || name.starts_with("Swing") ||
                        name.starts_with("Blow");
    if (placed) {
      EXPECT_EQ(f.nChannels, 1);
    }
    const bool loops = name.starts_with("Music") || name.starts_with("Ambient");
    if (name.starts_with("Music")) {
      EXPECT_TRUE(f.nChannels == 2 && f.nSamplesPerSec == 44100);
    }
    // The check below reads the data as 16-bit samples, so 8-bit loops stop here. They have
    // already been counted and had their format checked.
    if (!loops || f.wBitsPerSample != 16) continue;
    // The jump from the last frame to the first is no bigger than the steps inside.
    std::vector<std::int16_t> samples(wave.GetDataSize() / 2);
    std::uint32_t read = 0;
    wave.Read(reinterpret_cast<std::uint8_t*>(samples.data()), wave.GetDataSize(), &read);
    const std::size_t ch = f.nChannels;
    int largestStep = 0;
    // Samples are interleaved, so the one before in the same channel lies ch places back: in
    // stereo, sample 2 is compared with 0 and 3 with 1. The subtraction is done in int, so even
    // -32768 against 32767 does not overflow.
    for (std::size_t i = ch; i < samples.size(); ++i)
      largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - ch]));
    // Compares the first frame with the last, channel by channel: with six stereo samples, 0 with
    // 4 and 1 with 5. The limit is the largest step found in any channel.
    for (std::size_t c = 0; c < ch; ++c)
      EXPECT_LE(std::abs(samples[c] - samples[samples.size() - ch + c]), largestStep);
  }
  // Without this, a folder with no sounds in it would pass, as the loop would check nothing.
  EXPECT_GE(count, 20);
}

}  // namespace
