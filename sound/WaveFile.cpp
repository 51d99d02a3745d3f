/*
 * Parses a RIFF/WAVE image in memory and hands out its sample bytes. Open loads a file into
 * m_Owned and passes it to OpenImage, which also takes a caller's buffer without copying it.
 * OpenImage runs ReadFormat before ResetFile, because the search for the data chunk needs the RIFF
 * bounds that ReadFormat sets. Read then moves through the data by lowering m_nDataLeft. A parse
 * that fails while opening leaves the object closed.
 */
#include "sound/WaveFile.h"

#include <algorithm>
#include <cstring>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/DxErr.h"
#include "sound/DXErrorText.h"

namespace NSound {

namespace {

constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x800401F0u);  // CO_E_NOTINITIALIZED

// Builds the little-endian value byte by byte, so p needs no alignment: 44 AC 00 00 (hex) gives
// 44100.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

bool WaveFile::IsPlayable(const ST_WAVE_FORMAT& f) {
  return f.wFormatTag == WaveFile::FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1 &&
         f.nSamplesPerSec <= 384000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

WaveFile::~WaveFile() { Close(); }

void WaveFile::Fail(const char* step, std::int32_t result) const {
  const std::string where = std::string(step) + " (wave file '" + m_sName + "')";
  throw CGameException(DXErrorText(where.c_str(), result, "Sound", __LINE__), nullptr, 0);
}

void WaveFile::Open(const std::string& name) {
  Close();
  m_sName = name;
  std::vector<std::uint8_t> bytes;
  {
    CGameFile file;
    if (!file.Open(name, false) || file.GetData() == nullptr) {
      throw CGameException("Error opening wave file '" + name + "'", "Sound", __LINE__);
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.GetData());
    bytes.assign(data, data + file.GetSize());
  }
  m_Owned = std::move(bytes);
  OpenImage(name, m_Owned.data(), m_Owned.size());
}

void WaveFile::OpenImage(const std::string& name, const std::uint8_t* data, std::size_t size) {
  // When Open calls, data points into m_Owned, and Close would free the bytes about to be parsed.
  if (data != m_Owned.data()) {
    Close();
    m_Owned.clear();
  }
  m_sName = name;
  static const std::uint8_t kEmpty = 0;
  // Null data becomes a dummy byte with size 0, so ReadFormat refuses it as too short and not as
  // unopened.
  m_pImage = data != nullptr ? data : &kEmpty;
  m_nImageSize = data != nullptr ? size : 0;
  try {
    ReadFormat();
    ResetFile();
  } catch (...) {
    Close();
    throw;
  }
  // ResetFile sets only m_nDataLeft. The full size is kept here, since Read derives its position
  // from the difference.
  m_nDataSize = m_nDataLeft;
}

bool WaveFile::FindChunk(const char* id, std::size_t& start, std::uint32_t& size) const {
  // The first chunk follows the four-byte form type, at offset 12.
  std::size_t pos = m_nRiffData + 4;
  while (pos + 8 <= m_nRiffEnd) {
    const std::uint32_t length = U32(m_pImage + pos + 4);
    const std::size_t end = pos + 8 + static_cast<std::size_t>(length);
    if (IsId(m_pImage + pos, id)) {
      if (end > m_nRiffEnd) Fail("mmioDescend");  // claims more bytes than the file holds
      start = pos + 8;
      size = length;
      return true;
    }
    // A chunk at 12 with length 17 ends at 37, so the next starts at 38. An unwanted chunk that
    // overruns the end just stops the search.
    pos = end + (length & 1u);  // chunks are padded to even sizes
  }
  return false;
}

void WaveFile::ReadFormat() {
  if (m_pImage == nullptr) Fail("m_hmmio == NULL", kNotInitialized);
  m_Format = ST_WAVE_FORMAT{};
  m_Extra.clear();
  // Each size test stands before the reads it covers: 8 bytes for the id and length, 12 before the
  // form type at offset 8.
  if (m_nImageSize < 8) Fail("mmioDescend");
  if (!IsId(m_pImage, "RIFF") || m_nImageSize < 12 || !IsId(m_pImage + 8, "WAVE")) Fail("mmioFOURCC");
  m_nRiffData = 8;
  // A RIFF size beyond the end of the file is bounded by the file; what it holds is
  // checked chunk by chunk.
  m_nRiffEnd = std::min(m_nImageSize, 8 + static_cast<std::size_t>(U32(m_pImage + 4)));

  std::size_t start = 0;
  std::uint32_t size = 0;
  if (!FindChunk("fmt ", start, size)) Fail("mmioDescend");
  if (size < 16) Fail("sizeof(PCMWAVEFORMAT)");
  const std::uint8_t* p = m_pImage + start;
  m_Format.wFormatTag = U16(p);
  m_Format.nChannels = U16(p + 2);
  m_Format.nSamplesPerSec = U32(p + 4);
  m_Format.nAvgBytesPerSec = U32(p + 8);
  m_Format.nBlockAlign = U16(p + 12);
  m_Format.wBitsPerSample = U16(p + 14);
  // A PCM record may be only 16 bytes long, so its extra size is not read and cbSize stays 0.
  if (m_Format.wFormatTag != FORMAT_PCM) {
    if (size < 18) Fail("mmioRead");
    m_Format.cbSize = U16(p + 16);
    if (18u + m_Format.cbSize > size) {
      // Keeps cbSize in agreement with the still empty m_Extra when the record is refused.
      m_Format.cbSize = 0;
      Fail("mmioRead");
    }
    m_Extra.assign(p + 18, p + 18 + m_Format.cbSize);
  }
  // Only what the sound device plays is accepted: a buffer of any other format could not
  // be made, and a sound without its buffer must not pass as loaded.
  if (!IsPlayable(m_Format)) Fail("WAVEFORMATEX");
}

void WaveFile::ResetFile() {
  if (m_pImage == nullptr) Fail("m_hmmio == NULL", kNotInitialized);
  std::size_t start = 0;
  std::uint32_t size = 0;
  if (!FindChunk("data", start, size)) Fail("mmioDescend");
  m_nDataStart = start;
  m_nDataLeft = size;
}

void WaveFile::Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytesRead) {
  if (m_pImage == nullptr) Fail("m_hmmio == NULL", kNotInitialized);
  if (buffer == nullptr || bytesRead == nullptr) Fail("pBuffer == NULL || pdwSizeRead == NULL", E_INVALIDARG);
  const std::uint32_t n = std::min(m_nDataLeft, size);
  // With 1000 data bytes and 400 left, reading resumes 600 bytes past the chunk's start.
  const std::size_t from = m_nDataStart + (m_nDataSize - m_nDataLeft);
  if (n != 0) std::memcpy(buffer, m_pImage + from, n);
  m_nDataLeft -= n;
  *bytesRead = n;
}

void WaveFile::Close() {
  m_pImage = nullptr;
  m_nImageSize = 0;
  m_Owned.clear();
  m_Owned.shrink_to_fit();
  m_Format = ST_WAVE_FORMAT{};
  m_Extra.clear();
  m_nRiffData = m_nRiffEnd = m_nDataStart = 0;
  m_nDataSize = m_nDataLeft = 0;
}

}  // namespace NSound
