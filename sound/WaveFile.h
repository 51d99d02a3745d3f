#pragma once
// Reads a RIFF/WAVE file for a positional sound's buffer: the format record of its "fmt "
// chunk and the bytes of its "data" chunk. The whole file is in memory (read through the
// game's files, or handed over by the caller) and every chunk size is checked against
// the bytes that are really there: a file that does not hold what it claims is refused
// with a CGameException naming the file and the step that failed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NSound {

// The wave format record (18 bytes in the file: tag, channels, rate, bytes per second,
// block align, bits per sample, extra size).
struct ST_WAVE_FORMAT {
  std::uint16_t wFormatTag = 0;  // 1 = PCM
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;  // extra bytes behind the record (0 for PCM)
};

class WaveFile {
 public:
  static constexpr std::uint16_t FORMAT_PCM = 1;

  WaveFile() = default;
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // Reads the named file through the game's files (archives first, then the disk), then
  // its format and the start of its data. A missing file raises
  // "Error opening wave file '<name>'"; a malformed one raises the wave error of the step.
  void Open(const std::string& name);
  // As Open, over bytes the caller keeps alive until Close (a cache of file images);
  // name is only used in messages.
  void OpenImage(const std::string& name, const std::uint8_t* data, std::size_t size);

  // Finds "RIFF"/"WAVE" and reads the "fmt " chunk (at least 16 bytes; non-PCM formats
  // bring their extra bytes). Called by Open.
  void ReadFormat();
  // Goes back to the start of the "data" chunk: everything is left to read again.
  void ResetFile();
  // Copies up to size bytes of the data chunk that are left into buffer; bytesRead gets
  // how many (0 at the end).
  void Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytesRead);
  void Close();

  bool IsOpen() const { return m_pImage != nullptr; }
  // The format; valid after Open.
  const ST_WAVE_FORMAT& GetFormat() const { return m_Format; }
  // The extra bytes of a non-PCM format (cbSize of them).
  const std::vector<std::uint8_t>& GetExtra() const { return m_Extra; }
  // Whether a format is one the sound device plays (PCM, 8/16 bits, 1/2 channels, block
  // align = channels x bits / 8, rate 1..384000); ReadFormat refuses every other.
  static bool IsPlayable(const ST_WAVE_FORMAT& format);
  // Bytes of the "data" chunk, and those not yet read.
  std::uint32_t GetDataSize() const { return m_nDataSize; }
  std::uint32_t GetDataLeft() const { return m_nDataLeft; }
  // The "data" chunk's bytes (GetDataSize of them) where they lie in the image, for a
  // caller that hands them on whole without a copy of its own; null when nothing is open.
  const std::uint8_t* GetData() const { return m_pImage != nullptr ? m_pImage + m_nDataStart : nullptr; }
  const std::string& GetName() const { return m_sName; }

 private:
  // Raises the wave error of a step (E_FAIL unless another result is given).
  [[noreturn]] void Fail(const char* step, std::int32_t result = static_cast<std::int32_t>(0x80004005u)) const;
  // Finds a chunk inside the RIFF chunk; a chunk that runs beyond it is refused.
  bool FindChunk(const char* id, std::size_t& start, std::uint32_t& size) const;

  std::string m_sName;
  std::vector<std::uint8_t> m_Owned;  // the file's bytes when Open read them
  const std::uint8_t* m_pImage = nullptr;
  std::size_t m_nImageSize = 0;
  std::size_t m_nRiffData = 0;  // offset of the RIFF chunk's data (its form type)
  std::size_t m_nRiffEnd = 0;   // end of the RIFF chunk, bounded by the image
  ST_WAVE_FORMAT m_Format;
  std::vector<std::uint8_t> m_Extra;
  std::size_t m_nDataStart = 0;  // offset of the data chunk's bytes
  std::uint32_t m_nDataSize = 0;
  std::uint32_t m_nDataLeft = 0;
};

}  // namespace NSound
