#include "platform/AudioStream.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/AudioDevice.h"

bool CAudioStream::EnableDevice() { return CAudioDevice::Open(); }

bool CAudioStream::EnableLoopbackDevice(int rate) { return CAudioDevice::OpenLoopback(rate); }

void CAudioStream::RenderLoopback(std::int16_t* samples, int frames) { CAudioDevice::RenderLoopback(samples, frames); }

bool CAudioStream::HasDevice() { return CAudioDevice::IsOpen(); }

void CAudioStream::ShutdownDevice() { CAudioDevice::Close(); }

CAudioStream::~CAudioStream() { Close(); }

bool CAudioStream::Live() const { return m_nSource != 0 && m_nGeneration == CAudioDevice::GetGeneration(); }

bool CAudioStream::IsAudible() const { return Live(); }

bool CAudioStream::Open(int rate, int channels) {
  Close();
  if (!CAudioDevice::IsOpen() || rate <= 0 || channels < 1 || channels > 2) return false;
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return false;
  ALuint buffers[MAX_BLOCKS] = {};
  alGenBuffers(MAX_BLOCKS, buffers);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    return false;
  }
  // Played as it is, beside the listener.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  m_nSource = source;
  m_nGeneration = CAudioDevice::GetGeneration();
  CAudioDevice::AttachSource(source, E_AUDIO_GROUP_STREAM, m_fGain, false);
  m_All.assign(buffers, buffers + MAX_BLOCKS);
  m_Free = m_All;
  m_nRate = rate;
  m_nChannels = channels;
  m_nPlayed = 0;
  return true;
}

void CAudioStream::Close() {
  if (m_nSource == 0) return;
  if (Live()) {
    Stop();
    CAudioDevice::DetachSource(m_nSource);
    alDeleteSources(1, &m_nSource);
    alDeleteBuffers(static_cast<ALsizei>(m_All.size()), m_All.data());
  }
  // Made on a device that has closed since: its names died with it.
  m_nSource = 0;
  m_All.clear();
  m_Free.clear();
  m_Queued.clear();
}

void CAudioStream::SetGain(float gain) {
  m_fGain = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
  if (Live()) CAudioDevice::SetSourceGain(m_nSource, m_fGain);
}

void CAudioStream::Queue(const std::int16_t* samples, std::size_t frames) {
  if (!Live() || frames == 0) return;
  Update();
  if (m_Free.empty()) return;  // the caller queues no more than Update leaves room for
  const ALuint buffer = m_Free.back();
  m_Free.pop_back();
  alBufferData(buffer, m_nChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
               static_cast<ALsizei>(frames * m_nChannels * sizeof(std::int16_t)), m_nRate);
  alSourceQueueBuffers(m_nSource, 1, &buffer);
  m_Queued.push_back(frames);
  ALint state = 0;
  alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(m_nSource);  // also after running dry
}

int CAudioStream::Update() {
  if (!Live()) return 0;
  ALint processed = 0;
  alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !m_Queued.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_nSource, 1, &buffer);
    m_Free.push_back(buffer);
    m_nPlayed += m_Queued.front();
    m_Queued.erase(m_Queued.begin());
  }
  return static_cast<int>(m_Queued.size());
}

void CAudioStream::Stop() {
  if (!Live()) return;
  alSourceStop(m_nSource);
  alSourcei(m_nSource, AL_BUFFER, 0);  // unqueues every block
  m_Free = m_All;
  m_Queued.clear();
  m_nPlayed = 0;
}
