#include "sound/SimpleSound.h"

#include "platform/AudioSource.h"
#include "sound/SoundCache.h"

namespace NSound {

SimpleSound::SimpleSound(const std::string& name) : Sound2D(name) {
  // Loaded by the Sound2D part; a quick sound is sent its full level at once.
  SetVolume(1.0f, false);
}

SimpleSound::~SimpleSound() noexcept(false) {
  if (m_bOwnedByCache) {
    SoundCache<SimpleSound>::Instance().Remove(m_sName, this);
    m_bOwnedByCache = false;
  }
}

void SimpleSound::Load(const std::string& fileName) {
  Sound2D::Load(fileName);
  SetVolume(1.0f, false);
}

void SimpleSound::Unload() {
  if (m_bLoaded) ReleaseSample();
}

void SimpleSound::Play(int loops, int startMs) {
  CheckLoaded();
  m_bStarted = true;
  m_pSource->Stop();
  SetPosition(startMs);
  m_pSource->Play(loops);
}

// A quick sound halts: the next Resume plays it again from the start.
void SimpleSound::Stop() {
  CheckLoaded();
  m_pSource->Stop();
}

void SimpleSound::Resume() {
  CheckLoaded();
  Play(1, 0);
}

void SimpleSound::SetVolume(float volume, bool force) {
  CheckLoaded();
  Sound2D::SetVolume(volume, force);
}

float SimpleSound::GetVolume() {
  CheckLoaded();
  return m_fVolume;
}

bool SimpleSound::IsPlaying() {
  CheckLoaded();
  return m_pSource->IsPlaying();
}

}  // namespace NSound
