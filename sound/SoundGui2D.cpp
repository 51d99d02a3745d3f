#include "sound/SoundGui2D.h"

#include "sound/SoundCache.h"
#include "sound/UnitSoundManager.h"

namespace NSound {

// Sound2D's constructor loads through Sound2D::Load; the start volume is put right after.
SoundGui2D::SoundGui2D(const std::string& name) : Sound2D(name) { m_fVolume = StartVolume(); }

SoundGui2D::~SoundGui2D() noexcept(false) {
  if (m_bOwnedByCache) {
    SoundCache<SoundGui2D>::Instance().Remove(m_sName, this);
    m_bOwnedByCache = false;  // not a Sound2D cache entry
  }
}

void SoundGui2D::Load(const std::string& fileName) {
  Unload();
  LoadSample(fileName);
  // The volume field only: the sample plays at the output's default level until SetVolume.
  m_fVolume = StartVolume();
}

void SoundGui2D::Unload() {
  if (m_bLoaded) ReleaseSample();
}

// The same level on the left and the right channel.
void SoundGui2D::SetVolume(float volume, bool /*force*/) {
  if (!m_bLoaded) return;
  SendLevel(volume * m_fFactor);
  m_fVolume = volume;
}

float SoundGui2D::StartVolume() {
  const UnitSoundManager* units = UnitSoundManager::Instance();
  return units != nullptr ? units->GetMasterVolume() : 1.0f;
}

SoundGui2D* GetSoundGui2D(const std::string& name) { return SoundCache<SoundGui2D>::Instance().GetOrCreate(name); }

}  // namespace NSound
