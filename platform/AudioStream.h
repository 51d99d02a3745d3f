#pragma once
// A streaming sound source over OpenAL Soft: 16-bit PCM blocks are queued as they are
// made and played in order. The device is the process's one sound device (CAudioDevice,
// shared with the sounds); the static device calls below are kept for the video code and
// forward to it. On a machine without a sound device nothing opens and every stream is
// silent (Queue accepts and drops). Streams belong to the group E_AUDIO_GROUP_STREAM.
#include <cstddef>
#include <cstdint>
#include <vector>

class CAudioStream {
 public:
  CAudioStream() = default;
  ~CAudioStream();
  CAudioStream(const CAudioStream&) = delete;
  CAudioStream& operator=(const CAudioStream&) = delete;

  // Opens the device when it is not open yet; false when no device could be opened.
  static bool EnableDevice();
  // For tests: a loopback device of this rate (stereo, 16 bits) instead of the default
  // device; its mix is read with RenderLoopback.
  static bool EnableLoopbackDevice(int rate);
  static void RenderLoopback(std::int16_t* samples, int frames);
  static bool HasDevice();
  static void ShutdownDevice();

  // A stream of this rate and channel count (1 or 2). false (silent) without a device.
  bool Open(int rate, int channels);
  void Close();
  bool IsAudible() const;
  // Linear gain 0..1 of this stream (times the stream group's and the master gain).
  void SetGain(float gain);

  // Queues interleaved samples (frames x channels); starts playing when it was not.
  void Queue(const std::int16_t* samples, std::size_t frames);
  // Takes back the blocks that have been played; returns the blocks still waiting.
  int Update();
  void Stop();
  // Sample frames played since Open or Stop.
  std::size_t GetPlayedFrames() const { return m_nPlayed; }

  static constexpr int MAX_BLOCKS = 8;

 private:
  bool Live() const;

  unsigned m_nSource = 0;
  unsigned m_nGeneration = 0;  // the device the source was made on
  float m_fGain = 1.0f;
  std::vector<unsigned> m_Free;
  std::vector<unsigned> m_All;
  std::vector<std::size_t> m_Queued;  // frames in each queued block, oldest first
  std::size_t m_nPlayed = 0;
  int m_nRate = 0;
  int m_nChannels = 0;
};
