#pragma once
// A block of PCM samples held by the sound device (an OpenAL buffer): 8-bit unsigned or
// 16-bit signed little-endian, mono or stereo, any rate. Sources play it; it may be shared
// by several sources (hold it in a std::shared_ptr). Made without a device it stays empty
// and silent, but keeps its format so that lengths and positions still answer.
#include <cstddef>
#include <cstdint>

class CAudioBuffer {
 public:
  CAudioBuffer() = default;
  ~CAudioBuffer();
  CAudioBuffer(const CAudioBuffer&) = delete;
  CAudioBuffer& operator=(const CAudioBuffer&) = delete;

  // Copies interleaved samples; bytes beyond the last whole frame are ignored. false when
  // the format is not one of the above (bits 8/16, channels 1/2, rate 1..384000): the
  // buffer is then empty. true also without a device (the buffer keeps its format and
  // length but nothing is heard).
  bool Create(const void* data, std::size_t bytes, int bits, int channels, int rate);
  void Release();

  // The OpenAL buffer name; 0 when there is none (no device, empty, or dead device).
  unsigned GetId() const;
  bool IsCreated() const { return m_nRate != 0; }
  int GetBits() const { return m_nBits; }
  int GetChannels() const { return m_nChannels; }
  int GetRate() const { return m_nRate; }
  std::size_t GetFrames() const { return m_nFrames; }
  std::size_t GetBytes() const { return m_nFrames * static_cast<std::size_t>(m_nChannels * m_nBits / 8); }
  // Length in milliseconds (truncated).
  std::uint32_t GetLengthMs() const;

 private:
  unsigned m_nId = 0;
  unsigned m_nGeneration = 0;
  int m_nBits = 0;
  int m_nChannels = 0;
  int m_nRate = 0;
  std::size_t m_nFrames = 0;
};
