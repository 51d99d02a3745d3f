/*
 * Plays positional sounds whose buffer and source are borrowed from a shared BufferCache, and
 * passes listener settings on to the audio device. Init creates the cache and Shutdown destroys
 * it; its existence is the switch that Load and the listener calls test. Load takes a buffer and
 * source out, Unload hands them back, and m_bLoaded guards the playback calls in between. Without
 * a cache a sound can still be constructed but stays unloaded, and its playback calls then do
 * nothing or return zero.
 */
#include "sound/Sound3D.h"

#include <cmath>

#include "core/GameException.h"
#include "platform/AudioBuffer.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/DebugOutput.h"
#include "sound/BufferCache.h"
#include "sound/SoundCache.h"

namespace NSound {

namespace {

constexpr std::int32_t SILENCE = -10000;
constexpr float BUFFER_TIME_TO_LIVE_MS = 5000.0f;

// The 3D part is on exactly while the cache exists.
std::unique_ptr<BufferCache>& Cache() {
  static std::unique_ptr<BufferCache> s_pCache;
  return s_pCache;
}

}  // namespace

// --- Start and stop ---

void Sound3D::Init() {
  if (Cache()) THROW_GAME_EXCEPTION("\"Sound3D::Init()\" already called");
  if (!CAudioDevice::IsOpen()) {
    OutputDebugString("Sound3D: no output device, positional sounds are off\n");
    // The cache stays empty here, so Init may be called again later; the error above needs an
    // earlier Init that succeeded.
    return;
  }
  Cache() = std::make_unique<BufferCache>(BUFFER_TIME_TO_LIVE_MS);
}

void Sound3D::Shutdown() {
  // Stopping a part that never started (no device) is not an error: the game must be able
  // to end normally on a machine without sound.
  Cache().reset();
}

void Sound3D::SetFocused(bool focused) { CAudioDevice::SetGroupGain(E_AUDIO_GROUP_3D, focused ? 1.0f : 0.0f); }

bool Sound3D::IsInitialized() { return Cache() != nullptr; }

BufferCache* Sound3D::GetBufferCache() { return Cache().get(); }

void Sound3D::CheckInit() {
  if (!Cache()) {
    THROW_GAME_EXCEPTION("\"Sound3D::Shutdown()\" already called or \"Sound3D::Init()\" was not called");
  }
}

Sound3D* Sound3D::GetByName(const std::string& name) { return SoundCache<Sound3D>::Instance().GetOrCreate(name); }

// --- The sound ---

Sound3D::Sound3D(const std::string& name) : Sound(name) {
  if (Cache()) Load(name);
}

Sound3D::~Sound3D() noexcept(false) {
  Unload();
  if (m_bOwnedByCache) SoundCache<Sound3D>::Instance().Remove(m_sName, this);
}

void Sound3D::Load(const std::string& fileName) {
  Unload();
  if (!Cache()) return;
  Cache()->Get(fileName, m_pBuffer, m_pSource);
  m_nChannels = m_pBuffer->GetChannels();
  m_nRate = m_pBuffer->GetRate();
  m_nBits = m_pBuffer->GetBits();
  m_nBytes = static_cast<std::uint32_t>(m_pBuffer->GetBytes());
  m_bLoaded = true;
  // Forced, because m_fVolume may already be 1 and the newly taken source would then not be sent
  // its level.
  SetVolume(1.0f, true);
}

void Sound3D::Unload() {
  if (!m_bLoaded) return;
  // Sounds can outlive the cache: Sound::Shutdown deletes the remaining ones after
  // Sound3D::Shutdown has reset it. They then free their own source and buffer.
  if (Cache()) {
    Cache()->Put(m_sName, std::move(m_pBuffer), std::move(m_pSource));
  } else {
    m_pSource.reset();
    m_pBuffer.reset();
  }
  m_bStarted = false;
  m_bLoaded = false;
}

// The loop count is ignored: one pass is played, and the position is set even when startMs is 0.
void Sound3D::Play(int /*loops*/, int startMs) {
  if (!m_bLoaded) return;
  m_bStarted = true;
  m_pSource->Stop();
  SetPosition(startMs);
  m_pSource->Play(1);
}

void Sound3D::Stop() {
  if (m_bLoaded) m_pSource->Stop();
}

void Sound3D::Resume() {}

// Maps a linear volume to hundredths of a decibel between -5000 and 0, with SILENCE below volume
// 0.05. Volume 0.5 and factor 0.5 scale to 1250, giving -3750, or -37.5 dB. The cut-off looks at
// the volume alone, so volume 1 with factor 0 gives -5000 rather than SILENCE.
std::int32_t Sound3D::VolumeToLevel(float volume, float factor) {
  if (!(volume >= static_cast<double>(0.05f))) return SILENCE;  // NaN is silence too
  const float scaled = 5000.0f * factor * volume;
  if (!(scaled > 0.0f)) return -5000;
  if (scaled >= 5000.0f) return 0;  // the level never goes above full
  return -5000 + static_cast<std::int32_t>(scaled);
}

float Sound3D::LevelToGain(std::int32_t level) { return CAudioDevice::GainFromHundredthsDb(level); }

void Sound3D::SendLevel() {
  m_nSentLevel = VolumeToLevel(m_fVolume, m_fFactor);
  m_pSource->SetGain(LevelToGain(m_nSentLevel));
}

void Sound3D::SetVolume(float volume, bool force) {
  if (!m_bLoaded) return;
  // A new group factor alone does not count as a change; at an unchanged volume it is sent only
  // with force.
  const bool changed = volume != m_fVolume || force;
  m_fVolume = volume;
  if (changed) SendLevel();
}

float Sound3D::GetVolume() { return m_bLoaded ? m_fVolume : 0.0f; }

bool Sound3D::IsPlaying() { return m_bLoaded && m_pSource->IsPlaying(); }

// Bytes per second of the buffer (one frame is one sample of every channel).
static double ByteRate(int bits, int channels, int rate) { return bits / 8.0 * channels * rate; }

// 16-bit stereo at 44100 Hz runs at 176400 bytes per second, so 500 ms is 88200 bytes. Negative
// times give 0, and the cap at 2000000000 keeps the float within int range for the cast.
int Sound3D::MsToBytes(int ms) const {
  const double rate = ByteRate(m_nBits, m_nChannels, m_nRate);
  const float bytes = static_cast<float>(rate * ms / 1000.0);
  if (!(bytes > 0.0f)) return 0;
  return bytes < 2.0e9f ? static_cast<int>(bytes) : 2000000000;
}

int Sound3D::BytesToMs(int bytes) const {
  const double rate = ByteRate(m_nBits, m_nChannels, m_nRate);
  if (!(rate > 0.0)) return 0;
  const float ms = static_cast<float>(bytes / rate * 1000.0);
  if (!(ms > 0.0f)) return 0;
  return ms < 2.0e9f ? static_cast<int>(ms) : 2000000000;
}

void Sound3D::SetPosition(int ms) {
  if (!m_bLoaded) return;
  const int block = m_nChannels * m_nBits / 8;
  if (block <= 0) return;
  // The integer division drops a partial frame: 88200 bytes at 4 bytes per frame is frame 22050.
  m_pSource->SetPlayFrame(static_cast<std::size_t>(MsToBytes(ms) / block));
}

int Sound3D::GetPosition() {
  if (!m_bLoaded) return 0;
  const std::size_t block = static_cast<std::size_t>(m_nChannels * m_nBits / 8);
  const std::size_t bytes = m_pSource->GetPlayFrame() * block;
  // Clamped while still unsigned, since a larger count would not fit the int that BytesToMs takes.
  return BytesToMs(bytes < 0x7FFFFFFF ? static_cast<int>(bytes) : 0x7FFFFFFF);
}

int Sound3D::GetLength() {
  if (!m_bLoaded) return 0;
  return BytesToMs(m_nBytes < 0x7FFFFFFFu ? static_cast<int>(m_nBytes) : 0x7FFFFFFF);
}

void Sound3D::SetMinMaxDistance(float minDistance, float maxDistance, bool /*deferred*/) {
  if (m_pSource) m_pSource->SetDistances(minDistance, maxDistance);
}

void Sound3D::SetSoundPosition(const D3DXVECTOR3& position, bool deferred) {
  SetSoundPositionXYZ(position.x, position.y, position.z, deferred);
}

void Sound3D::SetSoundPositionXYZ(float x, float y, float z, bool /*deferred*/) {
  // The deferred flag is dropped here, while the listener's position and orientation pass it on to
  // the device.
  if (m_bLoaded) m_pSource->SetPosition3D(x, y, z);
}

D3DXVECTOR3 Sound3D::GetSoundPosition() {
  D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
  if (m_bLoaded) m_pSource->GetPosition3D(position.x, position.y, position.z);
  return position;
}

// --- The listener ---

void Sound3D::SetListenerPosition(const D3DXVECTOR3& position, bool deferred) {
  SetListenerPositionXYZ(position.x, position.y, position.z, deferred);
}

void Sound3D::SetListenerPositionXYZ(float x, float y, float z, bool deferred) {
  if (Cache()) CAudioDevice::SetListenerPosition(x, y, z, deferred);
}

D3DXVECTOR3 Sound3D::GetListenerPosition() {
  D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
  if (Cache()) CAudioDevice::GetListenerPosition(position.x, position.y, position.z);
  return position;
}

void Sound3D::SetListenerOrientation(const D3DXVECTOR3& front, const D3DXVECTOR3& top, bool deferred) {
  SetListenerOrientationXYZ(front.x, front.y, front.z, top.x, top.y, top.z, deferred);
}

void Sound3D::SetListenerOrientationXYZ(float fx, float fy, float fz, float tx, float ty, float tz, bool deferred) {
  if (Cache()) CAudioDevice::SetListenerOrientation(fx, fy, fz, tx, ty, tz, deferred);
}

void Sound3D::GetListenerOrientation(D3DXVECTOR3& front, D3DXVECTOR3& top) {
  // With the 3D part off the caller's vectors keep their old contents, unlike GetListenerPosition,
  // which returns zeros.
  if (!Cache()) return;
  CAudioDevice::GetListenerOrientation(front.x, front.y, front.z, top.x, top.y, top.z);
}

void Sound3D::SetRolloffFactor(float factor, bool /*deferred*/) {
  if (Cache()) CAudioDevice::SetRolloffFactor(factor);
}

float Sound3D::GetRolloffFactor() { return Cache() ? CAudioDevice::GetRolloffFactor() : 0.0f; }

void Sound3D::SetDistanceFactor(float factor, bool /*deferred*/) {
  if (Cache()) CAudioDevice::SetDistanceFactor(factor);
}

float Sound3D::GetDistanceFactor() { return Cache() ? CAudioDevice::GetDistanceFactor() : 0.0f; }

// Ends a group of deferred listener changes, so that a new position and orientation take effect
// together.
void Sound3D::CommitListener() {
  if (Cache()) CAudioDevice::Commit();
}

void Sound3D::UpdateBufferCache(float elapsedMs) {
  if (Cache()) Cache()->Update(elapsedMs);
}

}  // namespace NSound
