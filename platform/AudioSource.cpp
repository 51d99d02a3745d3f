/*
 * Plays a shared CAudioBuffer through one OpenAL source, either panned around the listener or
 * placed in the world. Gain, pan, position and distances are kept in members even when the source
 * is not live, while playback calls then do nothing audible. Play and Resume both lead to Start,
 * which attaches the buffer afresh and uses up the start frame left by SetPlayFrame. Gain and
 * rolloff go through CAudioDevice, which combines them with the group settings.
 */
#include "platform/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

CAudioSource::CAudioSource(E_AUDIO_GROUP group) : m_eGroup(group) {
  if (!CAudioDevice::IsOpen()) return;
  ALuint id = 0;
  alGetError();
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) return;
  m_nId = id;
  m_nGeneration = CAudioDevice::GetGeneration();
  // Registration comes before Apply2D, whose SetSourcePositional call finds only registered ids.
  CAudioDevice::AttachSource(id, group, m_fGain, false);
  Apply2D();
}

CAudioSource::~CAudioSource() {
  if (!Live()) return;
  alSourceStop(m_nId);
  alSourcei(m_nId, AL_BUFFER, 0);
  CAudioDevice::DetachSource(m_nId);
  alDeleteSources(1, &m_nId);
}

// Guards the OpenAL calls: after the device closes or is replaced, the same number could name
// another object's source.
bool CAudioSource::Live() const { return m_nId != 0 && m_nGeneration == CAudioDevice::GetGeneration(); }

unsigned CAudioSource::GetId() const { return Live() ? m_nId : 0; }

void CAudioSource::SetBuffer(std::shared_ptr<const CAudioBuffer> buffer) {
  if (Live()) {
    alSourceStop(m_nId);
    // The old buffer is detached before the shared pointer lets go of it, since OpenAL refuses to
    // delete a buffer still attached to a source.
    alSourcei(m_nId, AL_BUFFER, 0);
  }
  m_pBuffer = std::move(buffer);
  m_nStartFrame = 0;
}

// loops 0 repeats without end, other counts play that many passes. The pending start frame is
// consumed even when nothing can be played.
void CAudioSource::Start(int loops) {
  m_nLoops = std::clamp(loops, 0, MAX_LOOPS);
  const std::size_t start = m_nStartFrame;
  m_nStartFrame = 0;
  if (!Live() || !m_pBuffer || m_pBuffer->GetId() == 0) return;
  const ALuint buffer = m_pBuffer->GetId();
  alSourceStop(m_nId);
  // Empties the queue of the last run; without this, a source that had queued buffers could not
  // take a looping one, and new passes would join the old.
  alSourcei(m_nId, AL_BUFFER, 0);
  if (m_nLoops == 0) {
    alSourcei(m_nId, AL_LOOPING, AL_TRUE);
    alSourcei(m_nId, AL_BUFFER, static_cast<ALint>(buffer));
  } else {
    // A counted loop is the buffer queued that many times: it ends by itself, with no
    // one watching it.
    alSourcei(m_nId, AL_LOOPING, AL_FALSE);
    for (int loop = 0; loop < m_nLoops; ++loop) alSourceQueueBuffers(m_nId, 1, &buffer);
  }
  if (start != 0) alSourcei(m_nId, AL_SAMPLE_OFFSET, static_cast<ALint>(start));
  alSourcePlay(m_nId);
}

void CAudioSource::Play(int loops) { Start(loops); }

void CAudioSource::Stop() {
  m_nStartFrame = 0;
  if (!Live()) return;
  alSourceStop(m_nId);
  alSourceRewind(m_nId);
}

void CAudioSource::Pause() {
  if (IsPlaying()) alSourcePause(m_nId);
}

// A source that is neither paused nor playing starts again with the last loop count, from the
// pending start frame.
void CAudioSource::Resume() {
  if (IsPaused()) {
    alSourcePlay(m_nId);
  } else if (!IsPlaying()) {
    Start(m_nLoops);
  }
}

bool CAudioSource::IsPlaying() const {
  if (!Live()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(m_nId, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool CAudioSource::IsPaused() const {
  if (!Live()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(m_nId, AL_SOURCE_STATE, &state);
  return state == AL_PAUSED;
}

void CAudioSource::SetGain(float gain) {
  m_fGain = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
  if (Live()) CAudioDevice::SetSourceGain(m_nId, m_fGain);
}

void CAudioSource::SetPan(float pan) {
  m_fPan = std::isnan(pan) ? 0.5f : std::clamp(pan, 0.0f, 1.0f);
  m_bPositional = false;
  Apply2D();
}

void CAudioSource::Apply2D() {
  if (!Live()) return;
  // On a half circle in front of the listener at distance 1: pan 0 hard left, 1 hard
  // right (OpenAL looks down -z).
  const float x = 2.0f * m_fPan - 1.0f;
  alSourcei(m_nId, AL_SOURCE_RELATIVE, AL_TRUE);
  // Pan 0.5 gives x = 0, z = -1, straight ahead; 0.75 gives x = 0.5, z = about -0.87. The max
  // keeps rounding from putting a negative under the root.
  alSource3f(m_nId, AL_POSITION, x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x)));
  CAudioDevice::SetSourcePositional(m_nId, false);
}

void CAudioSource::SetPosition3D(float x, float y, float z) {
  m_fPosition[0] = x;
  m_fPosition[1] = y;
  m_fPosition[2] = z;
  m_bPositional = true;
  if (!Live()) return;
  alSourcei(m_nId, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(m_nId, AL_POSITION, x, y, -z);  // game z forward = OpenAL -z
  alSourcef(m_nId, AL_REFERENCE_DISTANCE, m_fMinDistance);
  alSourcef(m_nId, AL_MAX_DISTANCE, m_fMaxDistance);
  CAudioDevice::SetSourcePositional(m_nId, true);
}

void CAudioSource::GetPosition3D(float& x, float& y, float& z) const {
  x = m_fPosition[0];
  y = m_fPosition[1];
  z = m_fPosition[2];
}

void CAudioSource::SetDistances(float minDistance, float maxDistance) {
  constexpr float kSmallest = 1.0e-3f;
  m_fMinDistance = std::isnan(minDistance) ? 1.0f : std::clamp(minDistance, kSmallest, 1.0e9f);
  // Uses the minimum just clamped as lower bound, so the range is never reversed: distances 50 and
  // 20 become 50 and 50.
  m_fMaxDistance = std::isnan(maxDistance) ? 1.0e9f : std::clamp(maxDistance, m_fMinDistance, 1.0e9f);
  if (!Live()) return;
  alSourcef(m_nId, AL_REFERENCE_DISTANCE, m_fMinDistance);
  alSourcef(m_nId, AL_MAX_DISTANCE, m_fMaxDistance);
}

void CAudioSource::SetPlayFrame(std::size_t frame) {
  const std::size_t frames = GetLengthFrames();
  frame = frames == 0 ? 0 : std::min(frame, frames - 1);
  if (IsPlaying() || IsPaused()) {
    // Offsets count from the start of the queue: stay in the current pass.
    ALint offset = 0;
    alGetSourcei(m_nId, AL_SAMPLE_OFFSET, &offset);
    // With 1000 frames and an offset of 2300 the source is in pass 2, so frame 100 becomes offset
    // 2100. An endless loop has a single buffer, hence pass 0.
    const std::size_t pass = m_nLoops == 0 ? 0 : static_cast<std::size_t>(std::max(offset, 0)) / frames;
    const std::size_t target = std::min<std::size_t>(pass * frames + frame, 0x7FFFFFFF);
    alSourcei(m_nId, AL_SAMPLE_OFFSET, static_cast<ALint>(target));
  } else {
    m_nStartFrame = frame;
  }
}

std::size_t CAudioSource::GetPlayFrame() const {
  const std::size_t frames = GetLengthFrames();
  if (frames != 0 && (IsPlaying() || IsPaused())) {
    ALint offset = 0;
    alGetSourcei(m_nId, AL_SAMPLE_OFFSET, &offset);
    // Takes the finished passes off: offset 2300 in a 1000-frame buffer is frame 300.
    return static_cast<std::size_t>(std::max(offset, 0)) % frames;
  }
  return m_nStartFrame;
}
