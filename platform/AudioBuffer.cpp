/*
 * Holds PCM data in an OpenAL buffer and remembers its format apart from it. Create records format
 * and length before it touches OpenAL, so a failure there still returns true and leaves only the
 * id at 0. The stored generation ties the id to one device.
 */
#include "platform/AudioBuffer.h"

#include <AL/al.h>

#include <algorithm>
#include <limits>

#include "platform/AudioDevice.h"

CAudioBuffer::~CAudioBuffer() { Release(); }

bool CAudioBuffer::Create(const void* data, std::size_t bytes, int bits, int channels, int rate) {
  Release();
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate <= 0 || rate > 384000) return false;
  // 16-bit stereo makes 2 * 16 / 8 = 4 bytes a frame, so 10 bytes hold 2 frames and the last 2
  // bytes are dropped.
  const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
  std::size_t frames = data != nullptr ? bytes / frameBytes : 0;
  // OpenAL counts bytes in an int.
  frames = std::min(frames, static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()) / frameBytes);
  m_nBits = bits;
  m_nChannels = channels;
  m_nRate = rate;
  m_nFrames = frames;
  if (!CAudioDevice::IsOpen()) return true;

  ALuint id = 0;
  // Clears any older error, so that the check below speaks for alGenBuffers alone.
  alGetError();
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return true;
  const ALenum format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                      : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
  alBufferData(id, format, frames != 0 ? data : nullptr, static_cast<ALsizei>(frames * frameBytes), rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    return true;
  }
  m_nId = id;
  m_nGeneration = CAudioDevice::GetGeneration();
  return true;
}

void CAudioBuffer::Release() {
  // A name from an earlier generation died with its context and may now belong to another buffer,
  // so it is forgotten, not deleted.
  if (m_nId != 0 && m_nGeneration == CAudioDevice::GetGeneration()) alDeleteBuffers(1, &m_nId);
  m_nId = 0;
  m_nBits = 0;
  m_nChannels = 0;
  m_nRate = 0;
  m_nFrames = 0;
}

unsigned CAudioBuffer::GetId() const {
  return m_nGeneration == CAudioDevice::GetGeneration() ? m_nId : 0;
}

std::uint32_t CAudioBuffer::GetLengthMs() const {
  if (m_nRate == 0) return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(m_nFrames) * 1000ull /
                                    static_cast<unsigned>(m_nRate));
}
