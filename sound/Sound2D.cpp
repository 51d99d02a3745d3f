/*
 * Decodes a whole sound file into one buffer and plays it through a source in the 2D gain group.
 * Load drops the old sample, LoadSample builds the new buffer and source, and ReleaseSample ends
 * both. m_bLoaded tells the other methods that the source exists, so it is set last and tested
 * before playback touches the source.
 */
#include "sound/Sound2D.h"

#include <vector>

#include "core/GameException.h"
#include "platform/AudioBuffer.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "sound/Filter.h"
#include "sound/SoundCache.h"
#include "sound/SoundFiles.h"
#include "sound/WaveFile.h"

namespace NSound {

Sound2D::Sound2D(const std::string& name) : Sound(name) { Load(name); }

Sound2D::~Sound2D() noexcept(false) {
  if (m_bOwnedByCache) SoundCache<Sound2D>::Instance().Remove(m_sName, this);
}

void Sound2D::LoadSample(const std::string& fileName) {
  // The whole file is read into memory and decoded once; the output keeps the samples.
  const std::vector<std::uint8_t> image = SoundFiles::ReadWhole(fileName);
  WaveFile wave;
  wave.OpenImage(fileName, image.data(), image.size());
  const ST_WAVE_FORMAT& format = wave.GetFormat();
  // The samples go to the output straight from the file's image.
  auto buffer = std::make_shared<CAudioBuffer>();
  // Create runs only for PCM data. The members are assigned after it succeeds, so an unsupported
  // file leaves no half-made sample; since Load has already unloaded the old one, the sound is
  // then simply not loaded.
  if (format.wFormatTag != WaveFile::FORMAT_PCM ||
      !buffer->Create(wave.GetData(), wave.GetDataSize(), format.wBitsPerSample, format.nChannels,
                      static_cast<int>(format.nSamplesPerSec))) {
    THROW_GAME_EXCEPTION("Unsupported sound format (8 or 16-bit PCM, mono or stereo expected) in '" + fileName + "'");
  }
  m_pBuffer = std::move(buffer);
  m_pSource = std::make_unique<CAudioSource>(E_AUDIO_GROUP_2D);
  m_pSource->SetBuffer(m_pBuffer);
  m_pSource->SetPan(0.5f);
  m_nRate = m_pBuffer->GetRate();
  m_nFrames = static_cast<int>(m_pBuffer->GetFrames());
  m_fSentLevel = 1.0f;
  m_bLoaded = true;
}

void Sound2D::ReleaseSample() {
  m_pSource.reset();
  m_pBuffer.reset();
  m_nRate = 0;
  m_nFrames = 0;
  m_bLoaded = false;
}

void Sound2D::Load(const std::string& fileName) {
  Unload();
  LoadSample(fileName);
  m_fVolume = 1.0f;
}

void Sound2D::Unload() {
  if (!m_bLoaded) return;
  // SetFilter accepts only a loaded sound, so the attachment ends together with the sample.
  if (m_pFilter != nullptr) m_pFilter->Detach(this);
  ReleaseSample();
}

void Sound2D::Play(int loops, int startMs) {
  if (!m_bLoaded) return;
  m_bStarted = true;
  m_pSource->Stop();
  if (startMs != 0) SetPosition(startMs);
  m_pSource->Play(loops);
}

// A stopped sample keeps its place: Resume goes on from there.
void Sound2D::Stop() {
  if (m_bLoaded) m_pSource->Pause();
}

void Sound2D::Resume() {
  if (m_bLoaded) m_pSource->Resume();
}

void Sound2D::SendLevel(float level) {
  m_fSentLevel = level;
  m_pSource->SetGain(CAudioDevice::GainFromLinear(level));
}

void Sound2D::SetVolume(float volume, bool /*force*/) {
  if (!m_bLoaded) return;
  // Volume 0.5 with factor 0.4 sends 0.2, but 0.5 is remembered, so a changed factor can be
  // applied by setting the same volume again.
  SendLevel(volume * m_fFactor);
  m_fVolume = volume;
}

float Sound2D::GetVolume() { return m_bLoaded ? m_fVolume : 0.0f; }

bool Sound2D::IsPlaying() { return m_bLoaded && m_pSource->IsPlaying(); }

void Sound2D::SetPosition(int ms) {
  CheckLoaded();
  // The product is widened because it can pass the int range: 60000 ms at 44100 Hz is
  // 2,646,000,000 before the division, giving frame 2,646,000. Zero and negative times mean the
  // first frame.
  const long long frame = ms > 0 ? static_cast<long long>(ms) * m_nRate / 1000 : 0;
  m_pSource->SetPlayFrame(static_cast<std::size_t>(frame));
}

int Sound2D::GetPosition() {
  CheckLoaded();
  return m_nRate != 0 ? static_cast<int>(static_cast<long long>(m_pSource->GetPlayFrame()) * 1000 / m_nRate) : 0;
}

int Sound2D::GetLength() {
  CheckLoaded();
  return m_nRate != 0 ? static_cast<int>(static_cast<long long>(m_nFrames) * 1000 / m_nRate) : 0;
}

Sound2D* GetSound2D(const std::string& name) { return SoundCache<Sound2D>::Instance().GetOrCreate(name); }

}  // namespace NSound
